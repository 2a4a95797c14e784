/*
 * Tests ErrorOf, which builds an error class from a struct of case types and their Variant. Two
 * classes share the same cases: one adds nothing, the other adds a note that takes part in
 * equality. The test asks errors for their case and compares them by value.
 */
#include "tessel/base/error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessel::base {
namespace {

struct SampleCases {
  struct Missing {
    // A std::variant can be compared only if each alternative can, so even the empty case has its
    // operator.
    bool operator==(const Missing&) const = default;
  };
  struct Io {
    std::string path;
    int code;
    bool operator==(const Io&) const = default;
  };
  using Variant = std::variant<Missing, Io>;
};

class SampleError : public ErrorOf<SampleCases> {
 public:
  using ErrorOf::ErrorOf;
};

// An error that keeps a note beside its case, compared with the note.
class NotedError : public ErrorOf<SampleCases> {
 public:
  using ErrorOf::ErrorOf;
  std::optional<std::string> note;
  // The defaulted operator compares the base part and then the note, so errors with equal cases
  // can still differ.
  bool operator==(const NotedError&) const = default;
};

TEST(ErrorOf, TellsItsCaseAndComparesByValue) {
  const SampleError missing(SampleError::Missing{});
  const SampleError io(SampleError::Io{"a/b", 2});

  EXPECT_TRUE(missing.is<SampleError::Missing>());
  EXPECT_FALSE(missing.is<SampleError::Io>());
  EXPECT_EQ(missing.get_if<SampleError::Io>(), nullptr);
  ASSERT_NE(io.get_if<SampleError::Io>(), nullptr);
  EXPECT_EQ(io.get_if<SampleError::Io>()->path, "a/b");
  EXPECT_TRUE(std::holds_alternative<SampleError::Io>(io.value()));

  EXPECT_EQ(io, SampleError(SampleError::Io{"a/b", 2}));
  EXPECT_NE(io, SampleError(SampleError::Io{"a/b", 5}));
  EXPECT_NE(io, missing);
  static_assert(!std::is_convertible_v<SampleError::Variant, SampleError>,
                "a case becomes an error only where it is named");

  NotedError noted(NotedError::Missing{});
  EXPECT_EQ(noted, NotedError(NotedError::Missing{}));
  noted.note = "kept";
  EXPECT_NE(noted, NotedError(NotedError::Missing{}));
}

}  // namespace
}  // namespace tessel::base
