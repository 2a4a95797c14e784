// The proleptic Gregorian calendar: dates, times of day, leap years and month lengths.
#pragma once

#include <cstdint>

namespace tessel::time {

// A calendar date of the proleptic Gregorian calendar.
struct CivilDate {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
  bool operator==(const CivilDate&) const = default;
};

struct TimeOfDay {
  int hour;
  int minute;
  int second;
  bool operator==(const TimeOfDay&) const = default;
};

// Returns whether `year` is a leap year of the proleptic Gregorian calendar.
[[nodiscard]] bool is_leap_year(std::int64_t year);
// Returns the number of days of `month` (1 to 12) in `year`.
[[nodiscard]] int days_in_month(std::int64_t year, int month);

}  // namespace tessel::time
