/*
 * Tests how days are parsed, made from times and compared, and which days a standup may be written
 * for. Some days are built with Day::unchecked, which lets the tests use partial or empty text
 * that Day::parse would refuse.
 */
#include "tessel/domain/day.hpp"

#include <gtest/gtest.h>

namespace tessel::domain {
namespace {

using time::GoTime;

TEST(DayTest, ParsesRealCalendarDays) {
  // Years 2000 and 0000 have a 29 February because they divide by 400, and 2024 because it divides
  // by 4 but not by 100.
  for (std::string_view text : {"2024-02-29", "2000-02-29", "0000-02-29", "2024-01-31",
                                "2024-04-30", "2023-02-28", "9999-12-31", "0000-01-01"}) {
    auto day = Day::parse(text);
    // The streamed part runs only when the assertion fails, which is when error() may be read.
    ASSERT_TRUE(day.has_value()) << text << ": " << day.error().text();
    EXPECT_EQ(day->text(), text);
  }
}

TEST(DayTest, RefusesAnythingElseQuotingTheInput) {
  struct Case {
    std::string_view input;
    std::string_view refusal;
  };
  // The inputs fail at different checks: 1900 divides by 100 but not by 400, so it has no 29
  // February; "+024-01-05" has the right length and dashes but a non-digit; "10000-01-01" has
  // eleven characters.
  const Case cases[] = {
      {"2023-02-29", R"(not a calendar day: "2023-02-29")"},
      {"1900-02-29", R"(not a calendar day: "1900-02-29")"},
      {"2024-04-31", R"(not a calendar day: "2024-04-31")"},
      {"2024-13-01", R"(not a calendar day: "2024-13-01")"},
      {"2024-00-10", R"(not a calendar day: "2024-00-10")"},
      {"2024-01-00", R"(not a calendar day: "2024-01-00")"},
      {"2024-1-05", R"(not a calendar day: "2024-1-05")"},
      {"2024/01/05", R"(not a calendar day: "2024/01/05")"},
      {" 2024-01-05", R"(not a calendar day: " 2024-01-05")"},
      {"2024-01-05 ", R"(not a calendar day: "2024-01-05 ")"},
      {"", R"(not a calendar day: "")"},
      {"+024-01-05", R"(not a calendar day: "+024-01-05")"},
      {"10000-01-01", R"(not a calendar day: "10000-01-01")"},
      {"2024-01-05\n", R"(not a calendar day: "2024-01-05\n")"},
      {"say \"hi\"\u00a0", R"(not a calendar day: "say \"hi\"\u00a0")"},
  };
  for (const Case& c : cases) {
    auto day = Day::parse(c.input);
    ASSERT_FALSE(day.has_value()) << c.input;
    EXPECT_EQ(day.error().display(), c.refusal);
  }
}

TEST(DayTest, OfTakesTheDateInTheTimesOwnOffset) {
  struct Case {
    GoTime time;
    std::string_view day;
  };
  // The first two cases share one instant and differ only in offset, which moves the date across
  // midnight. The last is the first second after year 9999, and the one before it is the last
  // second before year 0.
  const Case cases[] = {
      // 2024-01-01T00:30:00+01:00 is 2023-12-31T23:30:00Z.
      {GoTime{1'704'065'400, 0, 3600}, "2024-01-01"},
      {GoTime{1'704'065'400, 0, 0}, "2023-12-31"},
      {GoTime{}, "0001-01-01"},
      {GoTime{-61'997'000'000, 0, 0}, "0005-05-24"},
      {GoTime{-62'167'219'201, 0, 0}, "-0001-12-31"},
      {GoTime{253'402'300'800, 0, 0}, "10000-01-01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Day::of(c.time).text(), c.day);
  }
  // A five-digit year makes eleven characters, so a day made from a time need not parse again.
  EXPECT_FALSE(Day::parse(Day::of(GoTime{253'402'300'800, 0, 0}).text()).has_value());
}

TEST(DayTest, ComparesAsText) {
  EXPECT_LT(Day::unchecked("2024-05-06"), Day::unchecked("2024-05-07"));
  // Text that is a prefix of another sorts before it.
  EXPECT_LT(Day::unchecked("2024-05"), Day::unchecked("2024-05-06"));
  EXPECT_LT(Day::unchecked("0999-12-31"), Day::unchecked("1000-01-01"));
  EXPECT_EQ(Day::unchecked("2024-05-06"), Day::parse("2024-05-06").value());
  EXPECT_EQ(Day().text(), "");
}

TEST(CheckStandupDayTest, AllowsTodayAndEarlierDaysFromTheYear1000) {
  struct Case {
    std::string_view day;
    std::string_view refusal;  // empty: allowed
  };
  // The bounds are inclusive: today and 1000-01-01 are allowed, while the day after today and the
  // day before 1000-01-01 are refused. The empty day sorts below the lower bound, so its refusal
  // starts with a space where the day would stand.
  const Case cases[] = {
      {"2024-05-06", ""},
      {"2024-05-05", ""},
      {"1000-01-01", ""},
      {"2024-05-07", "2024-05-07 has not happened yet"},
      {"9999-12-31", "9999-12-31 has not happened yet"},
      {"0999-12-31", "0999-12-31 is not a day a standup can be written for"},
      {"0000-01-01", "0000-01-01 is not a day a standup can be written for"},
      {"", " is not a day a standup can be written for"},
  };
  const Day today = Day::unchecked("2024-05-06");
  for (const Case& c : cases) {
    auto allowed = check_standup_day(Day::unchecked(std::string(c.day)), today);
    if (c.refusal.empty()) {
      EXPECT_TRUE(allowed.has_value()) << c.day << ": " << allowed.error().text();
    } else {
      ASSERT_FALSE(allowed.has_value()) << c.day;
      EXPECT_EQ(allowed.error().display(), c.refusal);
    }
  }
}

TEST(CheckStandupDayTest, TheFirstRuleComesFirst) {
  // This day breaks both rules, being before the year 1000 and later than the given today, so the
  // message shows which check runs first.
  auto refused = check_standup_day(Day::unchecked("0999-12-31"), Day::unchecked("0500-01-01"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "0999-12-31 is not a day a standup can be written for");
}

}  // namespace
}  // namespace tessel::domain
