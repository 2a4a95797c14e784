/*
 * Checks how text that is already JSON passes through the writer: compact_raw and RawJson::compact
 * validate and shorten it, RawJson::from_raw takes it from a scanned document, and to_vec_indent
 * lays it out inside a record. Described supplies that record through its own ValueWriter
 * specialisation. Failures come back as results whose error is compared in full.
 */
#include "tessel/gocompat/json/raw_json.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json {
namespace {

// A record with a raw member, shaped like a topic's description.
struct Described {
  std::string name;
  RawJson description;
};

}  // namespace

// The specialisation must stand in the named namespace, so the unnamed one is closed before it and
// opened again after. It must also come before the first to_vec_indent call that needs it.
template <>
struct ValueWriter<Described> {
  static WriteResult write(Compact& compact, const Described& record) {
    Struct object = compact.write_struct();
    if (auto result = object.field("name", record.name); !result) return result;
    // The raw member can fail after the name has been written; returning at once hands its error
    // to the caller of to_vec_indent.
    if (auto result = object.field("descriptionNodes", record.description); !result) return result;
    return object.end();
  }
};

namespace {

struct CompactCase {
  std::optional<std::string> text;
  std::string compacted;
};

void PrintTo(const CompactCase& c, std::ostream* os) {
  *os << (c.text ? ::testing::PrintToString(*c.text) : "absent");
}

class CompactRawForms : public testing::TestWithParam<CompactCase> {};

TEST_P(CompactRawForms, DropsWhitespaceOutsideStringsAndEscapesHtml) {
  // The starting < shows that compact_raw appends, and that it does not escape what was already
  // there.
  std::string out = "<";
  ASSERT_TRUE(compact_raw(GetParam().text, out).has_value());
  EXPECT_EQ(out, "<" + GetParam().compacted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompactRawForms,
    testing::Values(CompactCase{std::nullopt, "null"}, CompactCase{"null", "null"},
                    CompactCase{" [ 1 , \"a b\" ] ", R"([1,"a b"])"},
                    CompactCase{"{\"t\" :\t\"<b>\"}\r\n", R"({"t":"\u003cb\u003e"})"},
                    CompactCase{R"("a&b")", R"("a\u0026b")"},
                    CompactCase{"\"\xe2\x80\xa8\xe2\x80\xa9\"", R"("\u2028\u2029")"},
                    // An escaped quotation mark does not end the string; an escaped backslash
                    // before a quotation mark does.
                    CompactCase{R"([ "a\" b" , "c\\" , 1 ])", R"(["a\" b","c\\",1])"},
                    CompactCase{"\"é\\u00e9\"", "\"é\\u00e9\""}));

TEST(CompactRaw, RefusesTextThatIsNotOneJsonValue) {
  // The 10,001 opening brackets go one past the nesting limit, so the depth error is reported and
  // not the value missing at the end.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[1,",
       "unsupported value: RawMessage is not JSON (invalid JSON at byte 3: expected a "
       "value)"},
      {"", "unsupported value: RawMessage is not JSON (invalid JSON at byte 0: expected a value)"},
      {std::string(10001, '['),
       "unsupported value: RawMessage is not JSON (JSON nested too "
       "deeply)"}};
  for (const auto& [text, message] : cases) {
    std::string out = "kept";
    const WriteResult result = compact_raw(text, out);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display(), message);
    // Refused text must leave the output as it was, with no partial result.
    EXPECT_EQ(out, "kept");
  }
}

TEST(RawJson, CompactGivesTheCompactedTextOrTheError) {
  EXPECT_EQ(RawJson().compact().value(), "null");
  EXPECT_EQ(RawJson("{ \"a\" : [ 1, 2 ] }\n").compact().value(), R"({"a":[1,2]})");
  EXPECT_EQ(RawJson("").compact().error().display(),
            "unsupported value: RawMessage is not JSON (invalid JSON at byte 0: expected a value)");
}

TEST(RawJson, FromRawKeepsTheSourceBytes) {
  const std::string input = "{\"d\": [ 1,\n    \"x\\u0041\" ], \"n\": null}";
  const auto tree = scan(input);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(RawJson::from_raw(tree->root().member_value(0)).text(), "[ 1,\n    \"x\\u0041\" ]");
  EXPECT_EQ(RawJson::from_raw(tree->root().member_value(1)).text(), "null");
}

TEST(RawJson, IsReindentedAtItsDepthInARecord) {
  const Described record{"t", RawJson("[\n\t{ \"type\": \"p\",\n\t  \"text\": \"<b>\" } ]")};
  // The source tabs are dropped and each level gets two spaces: the array is a member at depth 1,
  // so its object starts at 4 spaces and that object's members at 6.
  EXPECT_EQ(to_vec_indent(record).value(),
            "{\n"
            "  \"name\": \"t\",\n"
            "  \"descriptionNodes\": [\n"
            "    {\n"
            "      \"type\": \"p\",\n"
            "      \"text\": \"\\u003cb\\u003e\"\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(to_vec_indent(Described{"t", RawJson()}).value(),
            "{\n  \"name\": \"t\",\n  \"descriptionNodes\": null\n}");
}

TEST(RawJson, InvalidTextFailsTheWholeRecord) {
  const auto written = to_vec_indent(Described{"t", RawJson("[1,")});
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().display(),
            "unsupported value: RawMessage is not JSON (invalid JSON at byte 3: expected a value)");
}

TEST(RawJson, IsWrittenOnlyByTheCompatibleWriter) {
  // Absent text and valid text are both refused, so the refusal does not depend on the content.
  for (const RawJson& value : {RawJson(), RawJson("[1]")}) {
    std::string out;
    Compact compact(out);
    const WriteResult result = ValueWriter<RawJson>::write(compact, value);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), Error::custom("RawJson is written only by gocompat"));
    // The error must come before anything is written.
    EXPECT_EQ(out, "");
  }
}

}  // namespace
}  // namespace tessel::gocompat::json
