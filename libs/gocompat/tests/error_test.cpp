/*
 * Checks the two text forms of the JSON error type: display(), a sentence for a reader, and
 * debug(), which names the variant and quotes its fields. Both tests build errors through the
 * factory functions and compare whole strings, so a change of one word, quote or escape shows up
 * here.
 */
#include "tessel/gocompat/json/error.hpp"

#include <gtest/gtest.h>

namespace tessel::gocompat::json {
namespace {

TEST(Error, DisplayTexts) {
  // The number rows keep the literal's own spelling, so -1.50E+07 is not normalised. The custom
  // rows show that a message passes through as it stands: braces are no format placeholder, and an
  // empty message gives an empty text.
  const std::vector<std::pair<Error, std::string_view>> cases = {
      {Error::syntax(0, reason::kExpectedValue), "invalid JSON at byte 0: expected a value"},
      {Error::syntax(12345, reason::kInvalidUnicodeEscape),
       "invalid JSON at byte 12345: invalid \\u escape"},
      {Error::too_deep(), "JSON nested too deeply"},
      {Error::type(kTargetInt, kKindString), "cannot read string into int"},
      {Error::type(kTargetStruct, kKindArray), "cannot read array into struct"},
      {Error::number("1e3", kTargetInt), "cannot read number 1e3 into int"},
      {Error::number("-1.50E+07", kTargetFloat64), "cannot read number -1.50E+07 into float64"},
      {Error::time(time::Error(time::Error::NotRfc3339{"x"})),
       "time: cannot parse \"x\" as RFC 3339"},
      {Error::unsupported("NaN"), "unsupported value: NaN"},
      {Error::custom("a message {} with braces"), "a message {} with braces"},
      {Error::custom(""), ""},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.display(), text);
}

TEST(Error, DebugForms) {
  EXPECT_EQ(Error::syntax(4, reason::kTrailingText).debug(),
            R"(Syntax { offset: 4, reason: "text after the top-level value" })");
  // The reason holds one backslash, which display() shows as it is; debug() escapes it, so the raw
  // string here has two.
  EXPECT_EQ(Error::syntax(6, reason::kInvalidUnicodeEscape).debug(),
            R"(Syntax { offset: 6, reason: "invalid \\u escape" })");
  EXPECT_EQ(Error::too_deep().debug(), "TooDeep");
  EXPECT_EQ(Error::type(kTargetInt, kKindString).debug(),
            R"(Type { expected: "int", found: "string" })");
  EXPECT_EQ(Error::number("1e3", kTargetInt).debug(), R"(Number { literal: "1e3", into: "int" })");
  EXPECT_EQ(Error::custom("say \"hi\"").debug(), R"(Custom("say \"hi\""))");
  // The one debug quoting of the workspace: \0 short, characters that are not printable escaped.
  EXPECT_EQ(Error::custom(std::string("a\0\x01\u200b\u00e9", 8)).debug(),
            R"(Custom("a\0\u{1}\u{200b}é"))");
  // The time error appears as its quoted message, not as a nested variant.
  EXPECT_EQ(Error::time(time::Error(time::Error::InstantOutOfRange{})).debug(),
            R"(Time("instant out of range"))");
  EXPECT_EQ(Error::unsupported("inf").debug(), R"(Unsupported("inf"))");
}

}  // namespace
}  // namespace tessel::gocompat::json
