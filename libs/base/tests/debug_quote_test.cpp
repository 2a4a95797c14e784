#include "tessel/base/debug_quote.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessel::base {
namespace {

TEST(DebugQuote, EscapesWhatADeveloperCouldNotReadAndKeepsTheRest) {
  struct Case {
    std::string_view bytes;
    std::string_view quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain name.txt", R"("plain name.txt")"},
      {"a\"b\\c\td\re\nf'", R"("a\"b\\c\td\re\nf'")"},
      {std::string_view("\0\x01\x1f\x7f", 4), R"("\0\u{1}\u{1f}\u{7f}")"},
      {"é漢😀", R"("é漢😀")"},
      // A mark that extends the character before it, and a joiner.
      {"e\u0301\u200d", R"("e\u{301}\u{200d}")"},
      // Separators other than the space, format, private-use and unassigned code points.
      {"\u0085\u00a0\u00ad\u2028\u3000 ", R"("\u{85}\u{a0}\u{ad}\u{2028}\u{3000} ")"},
      {"\ue000\U000f0000\u0378\ufeff\U000e0001", R"("\u{e000}\u{f0000}\u{378}\u{feff}\u{e0001}")"},
      // One U+FFFD for each invalid sequence: a cut one, a surrogate, stray and overlong bytes.
      {"\xE2\x82"
       "A",
       "\"\uFFFDA\""},
      {"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
      {"bad\xff/\xC0\xAF", "\"bad\uFFFD/\uFFFD\uFFFD\""},
      {"a\xF0\x9F\x98", "\"a\uFFFD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(debug_quote(c.bytes), c.quoted) << c.quoted;
  }
}

}  // namespace
}  // namespace tessel::base
