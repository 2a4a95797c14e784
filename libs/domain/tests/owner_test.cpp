// The owner reader the data migration uses on deadline files: only "projectId" is looked at.
#include "tessel/domain/owner.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::domain {
namespace {

// Returns "no owner", "owner <project id>" or the error text.
std::string read_owner(std::string_view file) {
  // Reading into an optional keeps two cases apart: a top-level null leaves it empty and gives "no
  // owner", while "{}" makes an Owner whose id is empty and gives "owner " with nothing after the
  // space.
  auto owner = gocompat::json::from_slice<std::optional<Owner>>(file);
  if (!owner) return owner.error().display();
  if (!*owner) return "no owner";
  return "owner " + (*owner)->project_id;
}

struct OwnerCase {
  std::string_view file;
  std::string_view result;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// shown as the raw bytes of the struct.
void PrintTo(const OwnerCase& owner_case, std::ostream* out) { *out << owner_case.file; }

class OwnerReader : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerReader, ReadsTheProjectIdAlone) {
  EXPECT_EQ(read_owner(GetParam().file), GetParam().result) << GetParam().file;
}

// On a repeated key the later text wins, but a later null leaves the earlier text in place. A
// value of the wrong kind fails the read even when a good one follows. Keys match whatever their
// letter case, yet "project_id" is another key, and values under other keys are not checked for
// kind. Byte offsets count from 0: in the last row the comma is byte 18, so the error points at
// the closing brace, byte 19.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnerReader,
    ::testing::Values(
        OwnerCase{"null", "no owner"}, OwnerCase{"{}", "owner "},
        OwnerCase{R"({"projectId": null})", "owner "},
        OwnerCase{R"({"projectId": "p1"})", "owner p1"},
        OwnerCase{R"({"projectId": "p\u0031"})", "owner p1"},
        OwnerCase{R"({"projectId": "p1", "projectId": "p2"})", "owner p2"},
        OwnerCase{R"({"projectId": "p1", "projectId": null})", "owner p1"},
        OwnerCase{R"({"PROJECTID": "p1"})", "owner p1"},
        OwnerCase{R"({"ProjectID": "p1"})", "owner p1"},
        OwnerCase{R"({"projectId": "p1", "PROJECTID": "p2"})", "owner p2"},
        OwnerCase{R"({"project_id": "p1"})", "owner "},
        OwnerCase{R"({"projectId": "p1", "name": 7, "done": "x"})", "owner p1"},
        OwnerCase{R"({"projectId": 7})", "cannot read number into string"},
        OwnerCase{R"({"projectId": 7, "projectId": "p1"})", "cannot read number into string"},
        OwnerCase{R"({"projectId": {"id": "p1"}})", "cannot read object into string"},
        OwnerCase{"[]", "cannot read array into struct"},
        OwnerCase{R"("p1")", "cannot read string into struct"},
        OwnerCase{"7", "cannot read number into struct"},
        OwnerCase{"true", "cannot read bool into struct"},
        OwnerCase{"", "invalid JSON at byte 0: expected a value"},
        OwnerCase{R"({"projectId": "p1",})", "invalid JSON at byte 19: expected a string key"}));

}  // namespace
}  // namespace tessel::domain
