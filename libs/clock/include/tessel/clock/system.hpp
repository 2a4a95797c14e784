// The system clock and file time stamps as GoTime values. The local offset comes from the
// operating system's zone rules for the process (the TZ variable or /etc/localtime, as last read
// by tzset) at the instant itself, so a daylight-saving change shows at the moment it happens.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tessel/clock/clock.hpp"

namespace tessel::clock {

class SystemClock final : public Clock {
 public:
  // Returns the system time (the epoch when the clock is set before 1970) in the local offset;
  // the zero time when it cannot be represented.
  [[nodiscard]] GoTime now() const override;
};

// Returns the instant of Unix `seconds` and `nanos` (seconds not negative) with the local zone's
// offset at that instant (0 where the zone rules cannot tell); the zero time when the instant
// cannot be represented.
[[nodiscard]] GoTime local_time(std::int64_t seconds, std::uint32_t nanos);

// Returns a file's time stamp with offset 0; the zero time when it cannot be represented.
[[nodiscard]] GoTime file_time(std::filesystem::file_time_type stamp);

}  // namespace tessel::clock
