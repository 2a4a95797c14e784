/*
 * Tests the system clock, local offsets, file stamps and the fixed clock. Tests that depend on the
 * local zone first create a ScopedTimeZone, which changes TZ for the whole process, so they must
 * not run beside threads that use the zone. Zones are written as POSIX rules, which makes the
 * expected offsets independent of the machine's own settings.
 */
#include "tessel/clock/clock.hpp"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tessel/clock/system.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::clock {
namespace {

// Sets the process's time zone for one test and puts the old one back afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied at once, since setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // setenv changes only the environment; tzset makes the C library take up the new zone, which
    // localtime_r need not do by itself.
    tzset();
  }
  ~ScopedTimeZone() {
    // An unset TZ selects the system's default zone and an empty one does not, so the two are
    // restored differently.
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Central European time written as a rule, so that no zone database is needed:
// +01:00, and +02:00 from the last Sunday of March 01:00 UTC to the last Sunday of October.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr std::int64_t kSummerTimeStarts2024 = 1'711'846'800;  // 2024-03-31T01:00:00Z
constexpr std::int64_t kSummerTimeEnds2024 = 1'729'990'800;    // 2024-10-27T01:00:00Z

bool ends_with(const std::string& text, std::string_view suffix) {
  // The size test must come first, or the subtraction below would wrap round for a text shorter
  // than the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(SystemClockTest, NowCarriesTheLocalOffset) {
  struct Case {
    const char* zone;
    std::int32_t offset;
    std::string_view suffix;
  };
  // POSIX zone strings count hours west of UTC, so "UTC-02" lies two hours east, at +7200 seconds.
  // In the last case the part in angle brackets is only the zone's name, and +03:30 puts it west.
  const Case cases[] = {
      {"UTC", 0, "Z"},
      {"UTC-02", 7200, "+02:00"},
      {"<-0330>+03:30", -12'600, "-03:30"},
  };
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.zone);
    const GoTime now = SystemClock().now();
    EXPECT_EQ(now.offset, c.offset) << c.zone;
    EXPECT_TRUE(ends_with(now.to_rfc3339_nano().value(), c.suffix)) << c.zone;
    EXPECT_GE(now.date().year, 2024) << c.zone;
  }
}

TEST(SystemClockTest, NowFollowsTheSystemTime) {
  ScopedTimeZone zone(kCentralEurope);
  // The clock's reading must fall between these two, compared in whole seconds, so that equal
  // seconds pass.
  const auto before = std::chrono::system_clock::now();
  const GoTime now = SystemClock().now();
  const auto after = std::chrono::system_clock::now();
  const auto as_seconds = [](auto point) {
    return std::chrono::floor<std::chrono::seconds>(point).time_since_epoch().count();
  };
  EXPECT_GE(now.seconds, as_seconds(before));
  EXPECT_LE(now.seconds, as_seconds(after));
  // The offset is worked out again from the reading because either winter or summer time may apply
  // when the test runs.
  EXPECT_EQ(now.offset, local_time(now.seconds, 0).offset);
}

TEST(LocalTimeTest, TakesTheOffsetThatAppliesAtTheInstant) {
  ScopedTimeZone zone(kCentralEurope);
  struct Case {
    std::int64_t seconds;
    std::string_view text;
  };
  // At the spring change the local time jumps from 01:59:59 to 03:00:00. In autumn it falls back
  // from 02:59:59 to 02:00:00, and only the offset tells the repeated hour apart.
  const Case cases[] = {
      {kSummerTimeStarts2024 - 1, "2024-03-31T01:59:59.25+01:00"},
      {kSummerTimeStarts2024, "2024-03-31T03:00:00.25+02:00"},
      // The day began in winter time; the afternoon is in summer time.
      {kSummerTimeStarts2024 + 12 * 3600, "2024-03-31T15:00:00.25+02:00"},
      {kSummerTimeEnds2024 - 1, "2024-10-27T02:59:59.25+02:00"},
      {kSummerTimeEnds2024, "2024-10-27T02:00:00.25+01:00"},
      {0, "1970-01-01T01:00:00.25+01:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_time(c.seconds, 250'000'000).to_rfc3339_nano().value(), c.text);
  }
}

TEST(LocalTimeTest, FallsBackToOffsetZeroAndTheZeroTime) {
  ScopedTimeZone zone("UTC-02");
  // Beyond the last second whose day count fits 32 bits the zone is not asked.
  EXPECT_EQ(local_time(185'480'451'503'999, 0).offset, 7200);
  // One second further the offset falls to 0, but the instant itself is kept.
  EXPECT_EQ(local_time(185'480'451'504'000, 0), (GoTime{185'480'451'504'000, 0, 0}));
  // An instant no GoTime can hold becomes the zero time.
  EXPECT_EQ(local_time(std::int64_t{1} << 62, 0), GoTime{});
}

TEST(FileTimeTest, GivesTheStampInUtc) {
  using std::chrono::file_clock;
  using std::chrono::sys_time;
  using namespace std::chrono_literals;
  struct Case {
    sys_time<std::chrono::nanoseconds> stamp;
    GoTime expected;
  };
  // The stamp of -1500 ms becomes second -2 plus 500,000,000 ns, because the fraction counts
  // forward from the whole second below.
  const Case cases[] = {
      {sys_time<std::chrono::nanoseconds>(0ns), GoTime{0, 0, 0}},
      {sys_time<std::chrono::nanoseconds>(-1500ms), GoTime{-2, 500'000'000, 0}},
      {sys_time<std::chrono::nanoseconds>(1'714'979'289'000'000'007ns),
       GoTime{1'714'979'289, 7, 0}},
  };
  for (const Case& c : cases) {
    // The file clock's resolution depends on the library, so the stamp is cast to its own duration
    // type.
    const auto stamp = std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
        file_clock::from_sys(c.stamp));
    EXPECT_EQ(file_time(stamp), c.expected);
  }
  // A default stamp is the file clock's epoch, whose date differs between libraries, so only the
  // offset is checked.
  EXPECT_EQ(file_time(std::filesystem::file_time_type{}).offset, 0);
  EXPECT_EQ(file_time(std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
                          file_clock::from_sys(sys_time<std::chrono::seconds>(0s))))
                .to_rfc3339_nano()
                .value(),
            "1970-01-01T00:00:00Z");
}

TEST(FileTimeTest, ReadsARealFilesStamp) {
  const test_support::TempFolder folder;
  const std::string path = folder / "stamped";
  std::ofstream(path) << "x";
  // A whole second survives file systems that store coarse time stamps.
  const auto wanted = std::chrono::file_clock::from_sys(
      std::chrono::sys_seconds(std::chrono::seconds(1'000'000'000)));
  std::filesystem::last_write_time(path, wanted);
  EXPECT_EQ(file_time(std::filesystem::last_write_time(path)).to_rfc3339_nano().value(),
            "2001-09-09T01:46:40Z");
}

TEST(FixedClockTest, AnswersTheSetTimeAndStepsWhenAsked) {
  // Without a step, repeated readings are equal until set replaces the time, offset included.
  FixedClock still(GoTime{100, 0, 3600});
  EXPECT_EQ(still.now(), (GoTime{100, 0, 3600}));
  EXPECT_EQ(still.now(), (GoTime{100, 0, 3600}));
  still.set(GoTime{5, 1, 0});
  EXPECT_EQ(still.now(), (GoTime{5, 1, 0}));

  // The start itself is the first answer; the step of 1 ns then carries 999,999,999 into second
  // 101.
  FixedClock stepping(GoTime{100, 999'999'999, 0}, 1);
  EXPECT_EQ(stepping.now(), (GoTime{100, 999'999'999, 0}));
  EXPECT_EQ(stepping.now(), (GoTime{101, 0, 0}));
  EXPECT_EQ(stepping.now(), (GoTime{101, 1, 0}));
}

}  // namespace
}  // namespace tessel::clock
