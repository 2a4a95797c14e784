#include "tessel/clock/system.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace tessel::clock {
namespace {

// The last Unix second whose day count since 0001-01-01 still fits a signed 32-bit number.
constexpr std::int64_t kLastZoneSecond = 185'480'451'503'999;

std::int32_t local_offset(std::int64_t seconds) {
  if (seconds > kLastZoneSecond) return 0;
  const time_t instant = static_cast<time_t>(seconds);
  struct tm local {};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  constexpr long kLow = std::numeric_limits<std::int32_t>::min();
  constexpr long kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(local.tm_gmtoff, kLow, kHigh));
}

}  // namespace

GoTime local_time(std::int64_t seconds, std::uint32_t nanos) {
  auto time = GoTime::from_unix(seconds, nanos, local_offset(seconds));
  return time ? *time : GoTime{};
}

GoTime SystemClock::now() const {
  struct timespec reading {};
  clock_gettime(CLOCK_REALTIME, &reading);
  if (reading.tv_sec < 0) return local_time(0, 0);
  return local_time(reading.tv_sec, static_cast<std::uint32_t>(reading.tv_nsec));
}

GoTime file_time(std::filesystem::file_time_type stamp) {
  // Whole seconds are converted to the system clock on their own, so that no stamp the file
  // clock can hold overflows the nanosecond count; the fraction is the part after them (a stamp
  // before the epoch thus carries its fraction into the seconds, as from_unix would).
  const auto whole = std::chrono::floor<std::chrono::seconds>(stamp);
  const auto fraction = std::chrono::duration_cast<std::chrono::nanoseconds>(stamp - whole);
  const auto since_epoch = std::chrono::file_clock::to_sys(whole).time_since_epoch();
  auto time = GoTime::from_unix(since_epoch.count(), fraction.count(), 0);
  return time ? *time : GoTime{};
}

}  // namespace tessel::clock
