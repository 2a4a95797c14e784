// Day counts of the proleptic Gregorian calendar, in eras of 146,097 days (400 years), shared by
// the time values and their parsers.
#pragma once

#include <cstdint>

#include "tessel/time/calendar.hpp"

namespace tessel::time {

inline constexpr std::int64_t kSecondsPerDay = 86'400;
inline constexpr std::int64_t kDaysPerEra = 146'097;
// Days from 0000-03-01, the start of an era, to 1970-01-01.
inline constexpr std::int64_t kDaysFromEraStartToEpoch = 719'468;

// Returns a / b rounded toward negative infinity.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Returns the days from 1970-01-01 to the given date (negative before it).
std::int64_t days_from_civil(std::int64_t year, int month, int day);

// Returns the date that lies `days` after 1970-01-01.
CivilDate civil_from_days(std::int64_t days);

}  // namespace tessel::time
