// GoTime, the workspace's one time type: an instant (Unix seconds and nanoseconds) together with
// the zone offset it was taken in. It writes itself as RFC 3339 text the way the earlier
// generation wrote its times and reads that generation's time strings with the same acceptance
// rules. Everything here is a pure function of its inputs.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessel/time/calendar.hpp"
#include "tessel/time/error.hpp"

namespace tessel::time {

// Unix seconds of the zero time, 0001-01-01T00:00:00Z.
inline constexpr std::int64_t kZeroTimeSeconds = -62'135'596'800;

// The text form of a time and whether its year (0 to 9999) and zone hours (0 to 23) fit RFC 3339.
struct TimeText {
  std::string text;
  bool year_fits;
  bool zone_fits;
};

// A default-constructed GoTime is the zero time. The wall-clock reading is seconds + offset; the
// offset never changes the instant, so ordering uses compare_instants, never the offset.
struct GoTime {
  std::int64_t seconds = kZeroTimeSeconds;  // Unix seconds (UTC)
  std::uint32_t nanos = 0;                  // 0 to 999,999,999
  std::int32_t offset = 0;                  // seconds east of UTC

  // Returns the time of Unix `seconds` plus `nanoseconds` (any size and sign, carried by floor
  // division) in the zone `offset`; InstantOutOfRange when the offset is not within +-359,999 or
  // the seconds leave [-2^62, 2^62).
  [[nodiscard]] static std::expected<GoTime, Error> from_unix(std::int64_t seconds,
                                                              std::int64_t nanoseconds,
                                                              std::int32_t offset);

  // Returns the RFC 3339 time in `text` with its own offset: a fixed-position fast path, then the
  // layout walk; on failure NotRfc3339 ("cannot parse {debug-quoted text} as RFC 3339").
  [[nodiscard]] static std::expected<GoTime, Error> parse_rfc3339(std::string_view text);

  // Returns the time held by the raw source text of one JSON value, quotes included. Anything but
  // a quoted string gives NotJsonString; escapes are not decoded.
  [[nodiscard]] static std::expected<GoTime, Error> parse_json_literal(std::string_view raw);

  // Returns the wall-clock calendar date in this time's offset.
  [[nodiscard]] CivilDate date() const;
  // Returns the wall-clock time of day in this time's offset.
  [[nodiscard]] TimeOfDay clock() const;

  // Returns YYYY-MM-DDTHH:MM:SS and the zone ("Z" or +hh:mm), without fraction or range checks.
  [[nodiscard]] std::string format_rfc3339() const;
  // Returns the stored text form, with up to nine fraction digits (trailing zeros dropped);
  // YearOutOfRange for a year outside 0 to 9999, then ZoneHourOutOfRange for zone hours of 24 or
  // more.
  [[nodiscard]] std::expected<std::string, Error> to_rfc3339_nano() const;
  // Appends the text of to_rfc3339_nano to `out`, or returns its error and appends nothing.
  [[nodiscard]] std::expected<void, Error> append_rfc3339_nano(std::string& out) const;
  // Returns the text form shared by the two above, with its two range flags.
  [[nodiscard]] TimeText layout(bool with_fraction) const;

  // Whether this is the instant 0001-01-01T00:00:00Z, whatever the offset.
  [[nodiscard]] bool is_zero() const { return seconds == kZeroTimeSeconds && nanos == 0; }

  // Equal when all three fields are equal (the same instant in another offset is not equal).
  bool operator==(const GoTime&) const = default;
};

// Returns the order of two instants: by seconds, then nanoseconds; the offsets play no part.
[[nodiscard]] std::strong_ordering compare_instants(const GoTime& a, const GoTime& b);

// Returns the instant of a wall-clock reading taken in `offset` (no range checks).
[[nodiscard]] GoTime at(std::int64_t year, int month, int day, int hour, int minute, int second,
                        std::uint32_t nanos, std::int32_t offset);

// Returns the nanoseconds of a fraction given with its separator (".5" gives 500,000,000); digits
// after the ninth are ignored.
[[nodiscard]] std::uint32_t nanoseconds(std::string_view fraction);

// Appends `value` in decimal, "-" first when negative, zero-padded to at least `width` digits.
void push_int(std::string& out, std::int64_t value, int width);

}  // namespace tessel::time
