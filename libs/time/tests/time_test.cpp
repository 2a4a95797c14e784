/*
 * Checks GoTime from both ends: writing stored instants as text, building them from Unix values or
 * calendar fields, and reading them from RFC 3339 text and JSON literals. Tables hold the expected
 * results next to the inputs, and make() fills in times directly, without the checks under test.
 * Equality of GoTime includes the offset, so comparing a parsed time covers more than its instant.
 * Refusals are compared by their message, which also pins how bad input is quoted.
 */
#include "tessel/time/time.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tessel::time {
namespace {

// Bounds of the seconds from_unix accepts after its carry: -2^62 is in, 2^62 is out.
constexpr std::int64_t kLimit = std::int64_t{1} << 62;

// Fills the fields as given, with no carry and no range check, so nanos must already be below one
// billion.
GoTime make(std::int64_t seconds, std::uint32_t nanos, std::int32_t offset) {
  return GoTime{seconds, nanos, offset};
}

// ---- Writing ----

TEST(GoTimeTest, ZeroValueIsYearOneInUtc) {
  const GoTime zero;
  // A default GoTime stands at the start of year 1, 719,162 days before 1970, not at the Unix
  // epoch.
  EXPECT_EQ(zero.seconds, -62'135'596'800);
  EXPECT_TRUE(zero.is_zero());
  EXPECT_EQ(zero.to_rfc3339_nano().value(), "0001-01-01T00:00:00Z");
  EXPECT_EQ(zero.format_rfc3339(), "0001-01-01T00:00:00Z");
}

TEST(GoTimeTest, WritesFractionAndZoneAsStored) {
  struct Case {
    GoTime time;
    std::string_view text;
  };
  const std::int64_t base = 1'714'979'289;  // 2024-05-06T07:08:09Z
  // The wall clock moves by the full offset while the zone text shows whole minutes: with -90 the
  // clock reads 07:06:39, 90 seconds back, beside -00:01. Offsets of less than a minute print
  // +00:00, and only 0 prints Z. Nanos count forward from the second, so -1 with 500,000,000 is
  // 23:59:59.5.
  const Case cases[] = {
      {make(base, 0, 0), "2024-05-06T07:08:09Z"},
      {make(base, 120'000'000, 0), "2024-05-06T07:08:09.12Z"},
      {make(base, 5, 0), "2024-05-06T07:08:09.000000005Z"},
      {make(base, 999'999'999, 0), "2024-05-06T07:08:09.999999999Z"},
      {make(base, 0, 7200), "2024-05-06T09:08:09+02:00"},
      {make(base, 0, -30), "2024-05-06T07:07:39+00:00"},
      {make(base, 0, -59), "2024-05-06T07:07:10+00:00"},
      {make(base, 0, -60), "2024-05-06T07:07:09-00:01"},
      {make(base, 0, -90), "2024-05-06T07:06:39-00:01"},
      {make(base, 0, 5430), "2024-05-06T08:38:39+01:30"},
      {make(base, 0, 30), "2024-05-06T07:08:39+00:00"},
      {make(base, 0, 86'399), "2024-05-07T07:08:08+23:59"},
      {make(base, 0, -86'399), "2024-05-05T07:08:10-23:59"},
      {make(-1, 500'000'000, 0), "1969-12-31T23:59:59.5Z"},
      {make(-62'167'219'200, 0, 0), "0000-01-01T00:00:00Z"},
      {make(253'402'300'799, 0, 0), "9999-12-31T23:59:59Z"},
      {make(951'782'400, 0, 0), "2000-02-29T00:00:00Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.time.to_rfc3339_nano().value(), c.text);
    std::string appended = "\"";
    ASSERT_TRUE(c.time.append_rfc3339_nano(appended).has_value());
    EXPECT_EQ(appended, "\"" + std::string(c.text));
  }
}

TEST(GoTimeTest, RefusesToWriteYearsAndZoneHoursOutOfRange) {
  struct Case {
    GoTime time;
    std::string_view display;
    std::string_view unchecked;  // format_rfc3339 writes it anyway
  };
  // The first two cases lie one second outside the years 0 to 9999. An offset of 86,400 is the
  // first to reach 24 hours; 86,399 still writes as 23:59.
  const Case cases[] = {
      {make(253'402'300'800, 0, 0), "time: year outside of range [0,9999]",
       "10000-01-01T00:00:00Z"},
      {make(-62'167'219'201, 0, 0), "time: year outside of range [0,9999]",
       "-0001-12-31T23:59:59Z"},
      {make(0, 0, 86'400), "time: timezone hour outside of range [0,23]",
       "1970-01-02T00:00:00+24:00"},
      {make(0, 0, -86'400), "time: timezone hour outside of range [0,23]",
       "1969-12-31T00:00:00-24:00"},
      // The year is checked before the zone.
      {make(253'402'300'800, 0, 90'000), "time: year outside of range [0,9999]",
       "10000-01-02T01:00:00+25:00"},
  };
  for (const Case& c : cases) {
    auto text = c.time.to_rfc3339_nano();
    ASSERT_FALSE(text.has_value()) << c.unchecked;
    EXPECT_EQ(text.error().display(), c.display);
    EXPECT_EQ(c.time.format_rfc3339(), c.unchecked);
    std::string appended = "\"";
    auto refused = c.time.append_rfc3339_nano(appended);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(), c.display);
    // The refusal has to come before the first byte is appended, so the string still holds just
    // the quote.
    EXPECT_EQ(appended, "\"");
  }
}

TEST(GoTimeTest, FormatWithoutFractionDropsNanoseconds) {
  EXPECT_EQ(make(0, 123, 3600).format_rfc3339(), "1970-01-01T01:00:00+01:00");
}

// ---- Construction and calendar ----

TEST(GoTimeTest, FromUnixCarriesNanosecondsByFloorDivision) {
  struct Case {
    std::int64_t seconds;
    std::int64_t nanoseconds;
    GoTime expected;
  };
  // For -500,000,000 the carry is -1, so -1 second becomes -2 with 500,000,000 nanos; an exact
  // -3,000,000,000 leaves no remainder. In the last case the seconds alone are out of range, but
  // the carry brings them to 2^62 - 1 before the range is tested.
  const Case cases[] = {
      {0, -1, make(-1, 999'999'999, 0)},
      {-1, -500'000'000, make(-2, 500'000'000, 0)},
      {10, 2'500'000'000, make(12, 500'000'000, 0)},
      {0, -3'000'000'000, make(-3, 0, 0)},
      {-kLimit, 0, make(-kLimit, 0, 0)},
      {kLimit - 1, 999'999'999, make(kLimit - 1, 999'999'999, 0)},
      {kLimit, -1, make(kLimit - 1, 999'999'999, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GoTime::from_unix(c.seconds, c.nanoseconds, 0).value(), c.expected)
        << c.seconds << " " << c.nanoseconds;
  }
  EXPECT_EQ(GoTime::from_unix(5, 0, 359'999)->offset, 359'999);
  EXPECT_EQ(GoTime::from_unix(5, 0, -359'999)->offset, -359'999);
}

TEST(GoTimeTest, FromUnixRefusesInstantsOutOfRange) {
  struct Case {
    std::int64_t seconds;
    std::int64_t nanoseconds;
    std::int32_t offset;
  };
  // Nanoseconds can push the sum over an edge: 2^62 - 1 plus a full second reaches 2^62, and -2^62
  // with -1 nanosecond falls one below. With both values at an end of int64 the addition itself
  // overflows, which must be refused rather than wrap.
  const Case cases[] = {
      {0, 0, 360'000},
      {0, 0, -360'000},
      {kLimit, 0, 0},
      {kLimit - 1, 1'000'000'000, 0},
      {-kLimit, -1, 0},
      {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), 0},
      {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(), 0},
  };
  for (const Case& c : cases) {
    auto time = GoTime::from_unix(c.seconds, c.nanoseconds, c.offset);
    ASSERT_FALSE(time.has_value()) << c.seconds << " " << c.nanoseconds << " " << c.offset;
    EXPECT_EQ(time.error(), Error(Error::InstantOutOfRange{}));
    EXPECT_EQ(time.error().display(), "time: instant out of range");
  }
}

TEST(GoTimeTest, DateAndClockReadTheWallClockInTheOwnOffset) {
  // 2023-12-31T23:30:00Z seen from +01:00 is already the next year.
  const GoTime time = make(1'704'065'400, 0, 3600);
  EXPECT_EQ(time.date(), (CivilDate{2024, 1, 1}));
  EXPECT_EQ(time.clock(), (TimeOfDay{0, 30, 0}));
  // One second before 1970 must land on the previous day at 23:59:59, which needs floor division
  // rather than truncation.
  EXPECT_EQ(make(-1, 0, 0).date(), (CivilDate{1969, 12, 31}));
  EXPECT_EQ(make(-1, 0, 0).clock(), (TimeOfDay{23, 59, 59}));
}

TEST(GoTimeTest, CalendarRoundTripsAcrossTheWholeRange) {
  const std::int32_t offsets[] = {0, 3600, -359'999, 359'999};
  std::vector<std::int64_t> seconds = {
      -kLimit, kLimit - 1, 0, -1, 951'782'399, -62'135'596'800, -62'167'219'200, 253'402'300'800};
  // The step is odd, so it is not a whole number of days and the time of day changes from one
  // sample to the next. Ending one step short of the limit keeps s below it even after the last
  // addition.
  for (std::int64_t s = -kLimit; s < kLimit - 7'919'382'851'177'171; s += 7'919'382'851'177'171) {
    seconds.push_back(s);
  }
  for (const std::int64_t s : seconds) {
    for (const std::int32_t offset : offsets) {
      // Positive samples move down and the others up by 360,000 seconds. That is more than the
      // widest offset of 359,999, so the wall-clock seconds stay inside the limits at both ends.
      const GoTime time = make(s - (s > 0 ? 360'000 : -360'000), 0, offset);
      const CivilDate d = time.date();
      const TimeOfDay t = time.clock();
      ASSERT_GE(d.month, 1);
      ASSERT_LE(d.day, days_in_month(d.year, d.month));
      // This is the way back: at() subtracts the offset that date() and clock() added.
      EXPECT_EQ(at(d.year, d.month, d.day, t.hour, t.minute, t.second, 0, offset), time) << s;
    }
  }
}

TEST(GoTimeTest, LeapYears) {
  EXPECT_EQ(days_in_month(2024, 2), 29);
  EXPECT_EQ(days_in_month(2023, 2), 28);
  // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is.
  EXPECT_EQ(days_in_month(1900, 2), 28);
  EXPECT_EQ(days_in_month(2000, 2), 29);
  // Year 0 exists in this calendar and follows the same rule, as do negative years such as -4.
  EXPECT_EQ(days_in_month(0, 2), 29);
  EXPECT_EQ(days_in_month(-4, 2), 29);
  EXPECT_EQ(days_in_month(2023, 4), 30);
}

TEST(GoTimeTest, InstantsCompareWithoutTheirOffsets) {
  // Both hold second 10, so they are the same instant though their wall clocks differ by three
  // hours.
  EXPECT_EQ(compare_instants(make(10, 0, 3600), make(10, 0, -7200)), std::strong_ordering::equal);
  EXPECT_EQ(compare_instants(make(10, 1, 0), make(10, 0, 0)), std::strong_ordering::greater);
  EXPECT_EQ(compare_instants(make(9, 999, 0), make(10, 0, 0)), std::strong_ordering::less);
  // Equality, unlike compare_instants, does count the offset.
  EXPECT_NE(make(10, 0, 3600), make(10, 0, 0));
}

TEST(GoTimeTest, PushIntPadsAndSigns) {
  struct Case {
    std::int64_t value;
    int width;
    std::string_view text;
  };
  // The width counts digits without the sign and is a minimum, so 12345 stays whole at width 4.
  // The lowest int64 has no positive int64 counterpart, so its digits must come from unsigned
  // arithmetic.
  const Case cases[] = {
      {5, 4, "0005"},
      {-1, 4, "-0001"},
      {12345, 4, "12345"},
      {0, 2, "00"},
      {std::numeric_limits<std::int64_t>::min(), 4, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    push_int(out, c.value, c.width);
    EXPECT_EQ(out, "x" + std::string(c.text));
  }
}

// ---- Reading ----

TEST(GoTimeTest, NanosecondsScaleAndTruncate) {
  // The text passed in includes its separator. A single digit counts tenths, so 5 scales to
  // 500,000,000.
  EXPECT_EQ(nanoseconds(".5"), 500'000'000u);
  EXPECT_EQ(nanoseconds(".120"), 120'000'000u);
  EXPECT_EQ(nanoseconds(".000000001"), 1u);
  // The tenth digit, 9, is dropped; rounding would give 123,456,790.
  EXPECT_EQ(nanoseconds(",1234567899"), 123'456'789u);
  // Rounding up here would reach 1,000,000,000, a full second and outside the range of nanos.
  EXPECT_EQ(nanoseconds(".999999999999"), 999'999'999u);
}

struct ParseCase {
  std::string_view text;
  GoTime expected;
  std::string_view written;  // to_rfc3339_nano of the result, or empty when it is refused
};

TEST(GoTimeTest, ParsesRfc3339AndKeepsTheOffset) {
  const std::int64_t base = 1'714'979'289;      // 2024-05-06T07:08:09Z
  const std::int64_t new_year = 1'704'067'200;  // 2024-01-01T00:00:00Z
  // The offset is subtracted from the wall clock read: 01:38:09-05:30 has offset -19,800 and lands
  // on 07:08:09Z. Both +00:00 and -00:00 become offset 0 and are written back as Z. +23:60 adds up
  // to 86,400 seconds like +24:00; such times can be read but not written.
  const ParseCase cases[] = {
      {"2024-05-06T07:08:09Z", make(base, 0, 0), "2024-05-06T07:08:09Z"},
      {"2024-05-06T07:08:09+00:00", make(base, 0, 0), "2024-05-06T07:08:09Z"},
      {"2024-05-06T07:08:09-00:00", make(base, 0, 0), "2024-05-06T07:08:09Z"},
      {"2024-05-06T09:08:09+02:00", make(base, 0, 7200), "2024-05-06T09:08:09+02:00"},
      {"2024-05-06T01:38:09-05:30", make(base, 0, -19'800), "2024-05-06T01:38:09-05:30"},
      {"2024-05-06T07:08:09.120Z", make(base, 120'000'000, 0), "2024-05-06T07:08:09.12Z"},
      {"2024-05-06T07:08:09.1234567899Z", make(base, 123'456'789, 0),
       "2024-05-06T07:08:09.123456789Z"},
      {"2024-05-06T07:08:09.9999999999Z", make(base, 999'999'999, 0),
       "2024-05-06T07:08:09.999999999Z"},
      {"2024-05-06T07:08:09.000Z", make(base, 0, 0), "2024-05-06T07:08:09Z"},
      // Fractions read eight digits at a time where eight are there, and digit by digit around.
      {"2024-05-06T07:08:09.12345678Z", make(base, 123'456'780, 0),
       "2024-05-06T07:08:09.12345678Z"},
      {"2024-05-06T07:08:09.1234567Z", make(base, 123'456'700, 0), "2024-05-06T07:08:09.1234567Z"},
      {"2024-05-06T09:08:09.987654321+02:00", make(base, 987'654'321, 7200),
       "2024-05-06T09:08:09.987654321+02:00"},
      {"2024-05-06T07:08:09.00000009000Z", make(base, 90, 0), "2024-05-06T07:08:09.00000009Z"},
      {"0000-01-01T00:00:00Z", make(-62'167'219'200, 0, 0), "0000-01-01T00:00:00Z"},
      {"0001-01-01T00:00:00Z", GoTime{}, "0001-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59.999999999Z", make(253'402'300'799, 999'999'999, 0),
       "9999-12-31T23:59:59.999999999Z"},
      {"2000-02-29T00:00:00Z", make(951'782'400, 0, 0), "2000-02-29T00:00:00Z"},
      // Only the walk accepts these.
      {"2024-01-01T5:04:05Z", make(new_year + 5 * 3600 + 245, 0, 0), "2024-01-01T05:04:05Z"},
      {"2024-01-01T05:04:05,5Z", make(new_year + 5 * 3600 + 245, 500'000'000, 0),
       "2024-01-01T05:04:05.5Z"},
      {"2024-01-01T00:00:00+24:00", make(new_year - 86'400, 0, 86'400), ""},
      {"2024-01-01T00:00:00+23:60", make(new_year - 86'400, 0, 86'400), ""},
      {"2024-01-01T00:00:00-24:00", make(new_year + 86'400, 0, -86'400), ""},
  };
  for (const ParseCase& c : cases) {
    auto time = GoTime::parse_rfc3339(c.text);
    ASSERT_TRUE(time.has_value()) << c.text << ": " << time.error().display();
    EXPECT_EQ(*time, c.expected) << c.text;
    auto written = time->to_rfc3339_nano();
    if (c.written.empty()) {
      ASSERT_FALSE(written.has_value()) << c.text;
      EXPECT_EQ(written.error().display(), "time: timezone hour outside of range [0,23]");
    } else {
      EXPECT_EQ(written.value(), c.written) << c.text;
    }
  }
}

TEST(GoTimeTest, RefusesWhatIsNotRfc3339) {
  struct Case {
    std::string_view text;
    std::string_view display;
  };
  // In ASCII, / sits just before 0 and : just after 9. They stand right after eight digits and as
  // the eighth byte of a fraction, where a loose digit test would let them in. Among the UTF-8
  // cases, a sequence cut short gives one U+FFFD, while ED A0 80, an encoded surrogate, gives
  // three because A0 may not follow ED.
  const Case cases[] = {
      {"yesterday", R"(time: cannot parse "yesterday" as RFC 3339)"},
      {"", R"(time: cannot parse "" as RFC 3339)"},
      {"1900-02-29T00:00:00Z", R"(time: cannot parse "1900-02-29T00:00:00Z" as RFC 3339)"},
      {"2023-04-31T00:00:00Z", R"(time: cannot parse "2023-04-31T00:00:00Z" as RFC 3339)"},
      {"2024-01-01T24:00:00Z", R"(time: cannot parse "2024-01-01T24:00:00Z" as RFC 3339)"},
      {"2024-01-01T00:60:00Z", R"(time: cannot parse "2024-01-01T00:60:00Z" as RFC 3339)"},
      {"2024-01-01T00:00:60Z", R"(time: cannot parse "2024-01-01T00:00:60Z" as RFC 3339)"},
      {"2024-01-01t00:00:00Z", R"(time: cannot parse "2024-01-01t00:00:00Z" as RFC 3339)"},
      {"2024-01-01T00:00:00z", R"(time: cannot parse "2024-01-01T00:00:00z" as RFC 3339)"},
      {"2024-01-01T00:00:00+25:00",
       R"(time: cannot parse "2024-01-01T00:00:00+25:00" as RFC 3339)"},
      {"2024-01-01T00:00:00+00:61",
       R"(time: cannot parse "2024-01-01T00:00:00+00:61" as RFC 3339)"},
      {"2024-01-01T00:00:00", R"(time: cannot parse "2024-01-01T00:00:00" as RFC 3339)"},
      {"2024-01-01T00:00:00.Z", R"(time: cannot parse "2024-01-01T00:00:00.Z" as RFC 3339)"},
      {"2024-01-01T00:00:00.1234567:Z",
       R"(time: cannot parse "2024-01-01T00:00:00.1234567:Z" as RFC 3339)"},
      {"2024-01-01T00:00:00.12345678/Z",
       R"(time: cannot parse "2024-01-01T00:00:00.12345678/Z" as RFC 3339)"},
      {"2024-01-01T00:00:00ZZ", R"(time: cannot parse "2024-01-01T00:00:00ZZ" as RFC 3339)"},
      {"2024-01-01", R"(time: cannot parse "2024-01-01" as RFC 3339)"},
      // The message quotes the input for a developer: short escapes, \u{...} for characters that
      // are not printable or extend a grapheme, one U+FFFD per invalid sequence.
      {"a\"b\\c\td\re\nf", R"(time: cannot parse "a\"b\\c\td\re\nf" as RFC 3339)"},
      {std::string_view("\0\x01\x7f", 3), R"(time: cannot parse "\0\u{1}\u{7f}" as RFC 3339)"},
      {"é漢😀'", R"(time: cannot parse "é漢😀'" as RFC 3339)"},
      {"e\u0301\u200d", R"(time: cannot parse "e\u{301}\u{200d}" as RFC 3339)"},
      {"\u00a0\u200b\u2028\u3000 ",
       R"(time: cannot parse "\u{a0}\u{200b}\u{2028}\u{3000} " as RFC 3339)"},
      {"\ue000\U000f0000\u0378\ufeff",
       R"(time: cannot parse "\u{e000}\u{f0000}\u{378}\u{feff}" as RFC 3339)"},
      {"\xE2\x82"
       "A",
       "time: cannot parse \"\uFFFDA\" as RFC 3339"},
      {"\xED\xA0\x80", "time: cannot parse \"\uFFFD\uFFFD\uFFFD\" as RFC 3339"},
      {"\xC0\xFF", "time: cannot parse \"\uFFFD\uFFFD\" as RFC 3339"},
      {"a\xF0\x9F\x98", "time: cannot parse \"a\uFFFD\" as RFC 3339"},
  };
  for (const Case& c : cases) {
    auto time = GoTime::parse_rfc3339(c.text);
    ASSERT_FALSE(time.has_value()) << c.text;
    EXPECT_TRUE(time.error().is<Error::NotRfc3339>());
    EXPECT_EQ(time.error().display(), c.display);
  }
}

TEST(GoTimeTest, JsonLiteralMustBeAQuotedStringWithoutEscapes) {
  // The inner quotes belong to the input: the parser takes the JSON text with its quotes still on.
  EXPECT_EQ(GoTime::parse_json_literal(R"("1970-01-01T00:00:01Z")").value(), make(1, 0, 0));
  // A lone quote must not count as both the opening and the closing one, and the last text has no
  // closing quote.
  for (std::string_view raw :
       {"5", "true", "null", "\"", "", "[\"1970-01-01T00:00:01Z\"]", "\"1970-01-01T00:00:01Z"}) {
    auto time = GoTime::parse_json_literal(raw);
    ASSERT_FALSE(time.has_value()) << raw;
    EXPECT_EQ(time.error().display(), "time: input is not a JSON string") << raw;
  }
  auto escaped = GoTime::parse_json_literal(R"("1970-01-01T00:00:01\u005a")");
  // The escape stands for Z in JSON but is not decoded, so the text is refused with the backslash
  // still in it, and the message doubles that backslash as it quotes the input.
  ASSERT_FALSE(escaped.has_value());
  EXPECT_EQ(escaped.error().display(),
            R"(time: cannot parse "1970-01-01T00:00:01\\u005a" as RFC 3339)");
}

}  // namespace
}  // namespace tessel::time
