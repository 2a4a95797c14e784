/*
 * Converts between calendar dates and day counts from 1970-01-01, and answers leap-year questions.
 * Both conversions let the year begin on 1 March, which puts the leap day at its very end, and
 * split time into 400-year eras of equal length.
 */
#include "tessel/time/calendar.hpp"

#include "day_count.hpp"

namespace tessel::time {
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m, with March as 0: April gives 155 / 5 =
  // 31, May 308 / 5 = 61.
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + day_of_era - kDaysFromEraStartToEpoch;
}

CivilDate civil_from_days(std::int64_t days) {
  days += kDaysFromEraStartToEpoch;
  const std::int64_t era = floor_div(days, kDaysPerEra);
  const std::int64_t day_of_era = days - era * kDaysPerEra;
  // Takes out the leap days before dividing: the era's last day, 146096, gives (146096 - 100 + 4 -
  // 1) / 365 = 399, not 400.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;  // March is 0
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

bool is_leap_year(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in_month(std::int64_t year, int month) {
  // `month` indexes this table unchecked, so callers must pass 1 to 12.
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return kLengths[month - 1];
}

}  // namespace tessel::time
