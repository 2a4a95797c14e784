/*
 * Checks the layout-driven parsers parse_date and parse_rfc3339_layout, and the byte-wise quoting
 * of time_quote. Tables pair an input with one expected string, and expect_parses runs either
 * parser over them, comparing the written time on success and the full message on refusal. The
 * messages are pinned character for character, including which fault is reported first when an
 * input has several. A further test holds parse_rfc3339_layout to the results of
 * GoTime::parse_rfc3339 on texts both accept.
 */
#include "tessel/time/date.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <span>
#include <string_view>

namespace tessel::time {
namespace {

struct Case {
  std::string_view input;
  std::string_view expected;  // the time's stored text, or the error message
};

// A case does not say whether it should be read or refused; the string decides. A wrongly accepted
// input compares its time with the message, a wrongly refused one its message with the time, and
// either way the test fails.
void expect_parses(std::expected<GoTime, Error> (*parse)(std::string_view),
                   std::span<const Case> cases) {
  for (const Case& c : cases) {
    auto time = parse(c.input);
    if (time) {
      // A time that parses but cannot be written, such as one with a 24-hour offset, shows up as a
      // mismatch with this placeholder instead of throwing.
      EXPECT_EQ(time->to_rfc3339_nano().value_or("(not writable)"), c.expected) << c.input;
    } else {
      EXPECT_TRUE(time.error().is<Error::LayoutMismatch>()) << c.input;
      EXPECT_EQ(time.error().display(), c.expected) << c.input;
    }
  }
}

TEST(ParseDateTest, ReadsADayOrGivesTheEarlierGenerationsMessage) {
  // A shape fault names the whole layout, the unread rest of the input and the layout piece it was
  // held against; a range fault or extra text leaves the layout out. In 2024-1-05 the month needs
  // two digits, so the rest reported is 1-05 against 01.
  const Case cases[] = {
      {"2024-02-29", "2024-02-29T00:00:00Z"},
      {"0000-02-29", "0000-02-29T00:00:00Z"},
      {"9999-12-31", "9999-12-31T00:00:00Z"},
      {"2023-02-29", R"(parsing time "2023-02-29": day out of range)"},
      {"2024-02-30", R"(parsing time "2024-02-30": day out of range)"},
      {"2024-01-00", R"(parsing time "2024-01-00": day out of range)"},
      {"2024-13-01", R"(parsing time "2024-13-01": month out of range)"},
      {"2024-00-01", R"(parsing time "2024-00-01": month out of range)"},
      {"2024-01-01x", R"(parsing time "2024-01-01x": extra text: "x")"},
      // Extra text is found before the day's range is tested.
      {"2024-02-30 ", R"(parsing time "2024-02-30 ": extra text: " ")"},
      {"2024/01/01", R"(parsing time "2024/01/01" as "2006-01-02": cannot parse "/01/01" as "-")"},
      {"2024-1-05", R"(parsing time "2024-1-05" as "2006-01-02": cannot parse "1-05" as "01")"},
      {"2024-01-5", R"(parsing time "2024-01-5" as "2006-01-02": cannot parse "5" as "02")"},
      {"2024-01", R"(parsing time "2024-01" as "2006-01-02": cannot parse "" as "-")"},
      {"2024", R"(parsing time "2024" as "2006-01-02": cannot parse "" as "-")"},
      {"", R"(parsing time "" as "2006-01-02": cannot parse "" as "2006")"},
      {"+024-01-05",
       R"(parsing time "+024-01-05" as "2006-01-02": cannot parse "+024-01-05" as "2006")"},
      {"2024-01-01T00:00:00Z", R"(parsing time "2024-01-01T00:00:00Z": extra text: "T00:00:00Z")"},
      // Control and non-ASCII bytes are shown as \x escapes of each byte.
      {"2024-01-01\t", R"(parsing time "2024-01-01\x09": extra text: "\x09")"},
      {"2024-01-01é", R"(parsing time "2024-01-01\xc3\xa9": extra text: "\xc3\xa9")"},
  };
  expect_parses(parse_date, cases);
}

TEST(ParseRfc3339LayoutTest, ReadsATimeOrGivesTheEarlierGenerationsMessage) {
  // The hour may have one digit, but minute and second need two, and a comma may start the
  // fraction. A point with no digit after it is not taken as a fraction, so .Z is held against the
  // zone. Extra text is reported ahead of a day out of range, as the inputs with 2024-02-30 show.
  const Case cases[] = {
      {"2024-05-06T07:08:09.5+02:00", "2024-05-06T07:08:09.5+02:00"},
      {"2024-05-06T07:08:09Z", "2024-05-06T07:08:09Z"},
      {"2024-05-06T7:08:09Z", "2024-05-06T07:08:09Z"},
      {"2024-05-06T07:08:09,25-01:00", "2024-05-06T07:08:09.25-01:00"},
      {"2024-01-01T25:00:00Z", R"(parsing time "2024-01-01T25:00:00Z": hour out of range)"},
      {"2024-01-01T10:60:00Z", R"(parsing time "2024-01-01T10:60:00Z": minute out of range)"},
      {"2024-01-01T10:00:60Z", R"(parsing time "2024-01-01T10:00:60Z": second out of range)"},
      {"2024-01-01T10:00:00+25:00",
       R"(parsing time "2024-01-01T10:00:00+25:00": time zone offset hour out of range)"},
      {"2024-01-01T10:00:00+10:61",
       R"(parsing time "2024-01-01T10:00:00+10:61": time zone offset minute out of range)"},
      // Minutes are tested before hours; hours also when the minutes are not digits.
      {"2024-01-01T10:00:00+25:61",
       R"(parsing time "2024-01-01T10:00:00+25:61": time zone offset minute out of range)"},
      {"2024-01-01T10:00:00+25:xx",
       R"(parsing time "2024-01-01T10:00:00+25:xx": time zone offset hour out of range)"},
      {"2024-01-01T10:00:00+1",
       R"(parsing time "2024-01-01T10:00:00+1" as "2006-01-02T15:04:05Z07:00": cannot parse "+1" as "Z07:00")"},
      {"2024-01-01T10:00:00",
       R"(parsing time "2024-01-01T10:00:00" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "Z07:00")"},
      {"2024-01-01T10:00:00*01:00",
       R"(parsing time "2024-01-01T10:00:00*01:00" as "2006-01-02T15:04:05Z07:00": cannot parse "*01:00" as "Z07:00")"},
      {"2024-01-01T10:00:00+ab:00",
       R"(parsing time "2024-01-01T10:00:00+ab:00" as "2006-01-02T15:04:05Z07:00": cannot parse "+ab:00" as "Z07:00")"},
      {"2024-01-01T10:00:00+10:0x",
       R"(parsing time "2024-01-01T10:00:00+10:0x" as "2006-01-02T15:04:05Z07:00": cannot parse "+10:0x" as "Z07:00")"},
      {"2024-01-01T10:00:00z",
       R"(parsing time "2024-01-01T10:00:00z" as "2006-01-02T15:04:05Z07:00": cannot parse "z" as "Z07:00")"},
      {"2024-01-01T10:00",
       R"(parsing time "2024-01-01T10:00" as "2006-01-02T15:04:05Z07:00": cannot parse "" as ":")"},
      {"2024-01-01T10-00:00Z",
       R"(parsing time "2024-01-01T10-00:00Z" as "2006-01-02T15:04:05Z07:00": cannot parse "-00:00Z" as ":")"},
      {"2024-01-01 10:00:00Z",
       R"(parsing time "2024-01-01 10:00:00Z" as "2006-01-02T15:04:05Z07:00": cannot parse " 10:00:00Z" as "T")"},
      {"2024-01-01Tx",
       R"(parsing time "2024-01-01Tx" as "2006-01-02T15:04:05Z07:00": cannot parse "x" as "15")"},
      {"2024-01-01T10:0:00Z",
       R"(parsing time "2024-01-01T10:0:00Z" as "2006-01-02T15:04:05Z07:00": cannot parse "0:00Z" as "04")"},
      {"2024-01-01T10:00:0Z",
       R"(parsing time "2024-01-01T10:00:0Z" as "2006-01-02T15:04:05Z07:00": cannot parse "0Z" as "05")"},
      {"2024-01-01T10:00:00.Z",
       R"(parsing time "2024-01-01T10:00:00.Z" as "2006-01-02T15:04:05Z07:00": cannot parse ".Z" as "Z07:00")"},
      {"2024-01-01T10:00:00Zx", R"(parsing time "2024-01-01T10:00:00Zx": extra text: "x")"},
      {"2024-02-30T10:00:00Zx", R"(parsing time "2024-02-30T10:00:00Zx": extra text: "x")"},
      {"2024-02-30T10:00:00Z", R"(parsing time "2024-02-30T10:00:00Z": day out of range)"},
      {"2024-13-30T10:00:00Z", R"(parsing time "2024-13-30T10:00:00Z": month out of range)"},
      {"\"2024\"",
       R"(parsing time "\"2024\"" as "2006-01-02T15:04:05Z07:00": cannot parse "\"2024\"" as "2006")"},
  };
  expect_parses(parse_rfc3339_layout, cases);
}

TEST(ParseRfc3339LayoutTest, AgreesWithTheCodecsParser) {
  // The list keeps to forms both parsers accept, since value() throws on a refusal. It includes
  // loose ones: a one-digit hour, a comma, a tenth fraction digit, and +24:00 and +23:60, which
  // both come to 86,400 seconds.
  const std::string_view texts[] = {
      "2024-05-06T07:08:09Z",           "2024-05-06T07:08:09.5+02:00",
      "2024-05-06T07:08:09-23:59",      "0000-01-01T00:00:00Z",
      "2000-02-29T23:59:59.123456789Z", "2024-01-01T5:04:05Z",
      "2024-01-01T05:04:05,5Z",         "2024-01-01T00:00:00+24:00",
      "2024-01-01T00:00:00+23:60",      "2024-01-01T00:00:00.1234567891-00:00",
  };
  for (std::string_view text : texts) {
    // Comparing values rather than text also covers the 24-hour offsets, which to_rfc3339_nano
    // refuses to write.
    EXPECT_EQ(parse_rfc3339_layout(text).value(), GoTime::parse_rfc3339(text).value()) << text;
  }
}

TEST(TimeQuoteTest, EscapesByteByByte) {
  EXPECT_EQ(time_quote(""), R"("")");
  // Quotes and backslashes gain a backslash; the apostrophe stays as it is.
  EXPECT_EQ(time_quote("a\"b\\c'"), R"("a\"b\\c'")");
  // The explicit length keeps the leading zero byte, at which a plain literal would end. The
  // newline gets a hex escape, not a short one, and 0x7f passes through raw.
  EXPECT_EQ(time_quote(std::string_view("\0\n\x1f\x7f", 4)), "\"\\x00\\x0a\\x1f\x7f\"");
  // In UTF-8 the é is two bytes and each is escaped alone, as is 0xff, which is not valid UTF-8
  // anywhere.
  EXPECT_EQ(time_quote("é\xff"), R"("\xc3\xa9\xff")");
}

}  // namespace
}  // namespace tessel::time
