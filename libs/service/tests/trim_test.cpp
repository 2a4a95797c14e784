#include "tessel/service/trim.hpp"

#include <gtest/gtest.h>

namespace tessel::service {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"  word  ", "word"},
      {"\tinner  space\n", "inner  space"},
      {"\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\u0085x\u3000", "x"},
      // Not White_Space: zero-width space, BOM, the Mongolian vowel separator.
      {"\u200Bx\uFEFF", "\u200Bx\uFEFF"},
      {"\u180Ex", "\u180Ex"},
      {"é ", "é"},
      // A stray byte is no white space and stays.
      {" \xFF ", "\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace tessel::service
