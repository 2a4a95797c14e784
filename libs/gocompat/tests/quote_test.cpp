/*
 * Checks quote, strings::from_bytes and strings::to_lower against exact expected text. Most tests
 * run a table of inputs through one loop; the length test builds its inputs around
 * kMostQuotedBytes, so it follows that constant if it changes.
 */
#include "tessel/gocompat/quote.hpp"

#include <gtest/gtest.h>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::gocompat {
namespace {

struct Case {
  std::string_view input;
  std::string_view expected;
};

TEST(QuoteTest, EscapesAsTheEarlierGenerationDid) {
  // The NUL case passes an explicit length because a view made from a plain pointer would stop at
  // the NUL. One literal is split after \xFF since a following b would be read as another hex
  // digit.
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"it's", R"("it's")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\t\n\v\f\r", R"("\a\b\t\n\v\f\r")"},
      {std::string_view("\0", 1), R"("\x00")"},
      {"\x1b\x7f", R"("\x1b\x7f")"},
      {"é ü 漢字 😀 \xEF\xBF\xBD", "\"é ü 漢字 😀 \xEF\xBF\xBD\""},
      {"\u0085\u00a0\u00ad", R"("\u0085\u00a0\u00ad")"},
      {"\u200b\u2028\ufeff\u3000", R"("\u200b\u2028\ufeff\u3000")"},
      {"\U000F0000\U000E0001", R"("\U000f0000\U000e0001")"},
      {"\u0301\uFFFF\U0010FFFF", "\"\u0301\uFFFF\U0010FFFF\""},
      {"\u2065", "\"\u2065\""},
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote(c.input), c.expected) << c.input;
  }
}

TEST(QuoteTest, CutsALongValueAtAWholeCharacter) {
  const std::string fits(kMostQuotedBytes, 'a');
  EXPECT_EQ(quote(fits), "\"" + fits + "\"");
  EXPECT_EQ(quote(fits + "b"), "\"" + fits + "\u2026\"");
  EXPECT_EQ(quote(std::string(1 << 20, 'x')),
            "\"" + std::string(kMostQuotedBytes, 'x') + "\u2026\"");
  // A character that would cross the bound is left out whole.
  const std::string before(kMostQuotedBytes - 1, 'a');
  EXPECT_EQ(quote(before + "\u00e9" + "z"), "\"" + before + "\u2026\"");
  // The bound counts the value's bytes, not its escapes.
  const std::string controls(kMostQuotedBytes, '\x01');
  // One \x01 byte is written as four characters and the two quotation marks add 2; a cut would add
  // an ellipsis and make the size larger.
  EXPECT_EQ(quote(controls).size(), 2 + 4 * kMostQuotedBytes);
}

TEST(FromBytesTest, ReplacesEachInvalidByte) {
  const Case cases[] = {
      {"valid é 😀", "valid é 😀"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"\xC0", "\xEF\xBF\xBD"},
      {"\xE2\x82"
       "A",
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "A"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a\xF0\x9F\x98", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC1\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strings::from_bytes(c.input), c.expected);
    // Valid input must come back unchanged, and a changed result must mean the input was invalid.
    EXPECT_EQ(base::utf8::is_valid(c.input), c.input == c.expected);
  }
}

TEST(ToLowerTest, UsesTheSimpleOneToOneMapping) {
  // İ becomes a bare i with no combining dot, and Σ at the end of a word becomes σ, not ς.
  const Case cases[] = {
      {"ÀB", "àb"},
      {"İ", "i"},
      {"ΣΑΣ", "σασ"},
      {"MiXeD 123", "mixed 123"},
      {"\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strings::to_lower(c.input), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace tessel::gocompat
