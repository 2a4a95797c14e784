// GoTime, the workspace's one time type: an instant (Unix seconds and nanoseconds) together with
// the zone offset it was taken in. It writes itself as RFC 3339 text the way the earlier
// generation wrote its times and reads that generation's time strings with the same acceptance
// rules. Also here: the walkers of the two reference layouts "2006-01-02" and
// "2006-01-02T15:04:05Z07:00", and the pieces the record reader and writer call for time fields.
// Everything is a pure function of its inputs.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json {

// Unix seconds of the zero time, 0001-01-01T00:00:00Z.
inline constexpr std::int64_t kZeroTimeSeconds = -62'135'596'800;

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

// The text form of a time and whether its year (0 to 9999) and zone hours (0 to 23) fit RFC 3339.
struct TimeText {
  std::string text;
  bool year_fits;
  bool zone_fits;
};

// Whether `year` is a leap year of the proleptic Gregorian calendar.
bool is_leap_year(std::int64_t year);
// Returns the number of days of `month` (1 to 12) in `year`.
int days_in_month(std::int64_t year, int month);

// A default-constructed GoTime is the zero time. The wall-clock reading is seconds + offset; the
// offset never changes the instant, so ordering uses compare_instants, never the offset.
struct GoTime {
  std::int64_t seconds = kZeroTimeSeconds;  // Unix seconds (UTC)
  std::uint32_t nanos = 0;                  // 0 to 999,999,999
  std::int32_t offset = 0;                  // seconds east of UTC

  // Returns the time of Unix `seconds` plus `nanoseconds` (any size and sign, carried by floor
  // division) in the zone `offset`; Error::Time "instant out of range" when the offset is not
  // within +-359,999 or the seconds leave [-2^62, 2^62).
  static std::expected<GoTime, Error> from_unix(std::int64_t seconds, std::int64_t nanoseconds,
                                                std::int32_t offset);

  // Returns the RFC 3339 time in `text` with its own offset: a fixed-position fast path, then the
  // layout walk; on failure Error::Time "cannot parse {debug-quoted text} as RFC 3339".
  static std::expected<GoTime, Error> parse_rfc3339(std::string_view text);

  // Returns the time held by the raw source text of one JSON value, quotes included. Anything but
  // a quoted string gives Error::Time "input is not a JSON string"; escapes are not decoded.
  static std::expected<GoTime, Error> parse_json_literal(std::string_view raw);

  // Returns the wall-clock calendar date in this time's offset.
  CivilDate date() const;
  // Returns the wall-clock time of day in this time's offset.
  TimeOfDay clock() const;

  // Returns YYYY-MM-DDTHH:MM:SS and the zone ("Z" or +hh:mm), without fraction or range checks.
  std::string format_rfc3339() const;
  // Returns the stored text form, with up to nine fraction digits (trailing zeros dropped);
  // Error::Time for a year outside 0 to 9999, then for zone hours of 24 or more.
  std::expected<std::string, Error> to_rfc3339_nano() const;
  // Returns the text form shared by the two above, with its two range flags.
  TimeText layout(bool with_fraction) const;

  // Whether this is the instant 0001-01-01T00:00:00Z, whatever the offset.
  bool is_zero() const { return seconds == kZeroTimeSeconds && nanos == 0; }

  // Equal when all three fields are equal (the same instant in another offset is not equal).
  bool operator==(const GoTime&) const = default;
};

// Returns the order of two instants: by seconds, then nanoseconds; the offsets play no part.
std::strong_ordering compare_instants(const GoTime& a, const GoTime& b);

// ---- Layout walks ----

// Why a walk of "2006-01-02" or "2006-01-02T15:04:05Z07:00" failed.
struct LayoutFailure {
  // `rest` is the input from where the walk stopped; `element` the layout piece that did not
  // match there ("2006", "-", "01", "02", "T", "15", ":", "04", "05" or "Z07:00").
  struct Unmatched {
    std::string rest;
    std::string_view element;
    bool operator==(const Unmatched&) const = default;
  };
  // `field`: "month", "day", "hour", "minute", "second", "time zone offset hour" or
  // "time zone offset minute".
  struct OutOfRange {
    std::string_view field;
    bool operator==(const OutOfRange&) const = default;
  };
  // The input left over after the whole layout matched.
  struct ExtraText {
    std::string rest;
    bool operator==(const ExtraText&) const = default;
  };
  std::variant<Unmatched, OutOfRange, ExtraText> value;
  bool operator==(const LayoutFailure&) const = default;
};

inline constexpr std::string_view kDateLayout = "2006-01-02";
inline constexpr std::string_view kRfc3339Layout = "2006-01-02T15:04:05Z07:00";

// Returns the time the input spells in the layout "2006-01-02T15:04:05Z07:00", keeping its
// offset; accepts a one-digit hour, a "," fraction and zone offsets up to 24 hours and 60 minutes.
std::expected<GoTime, LayoutFailure> walk_rfc3339(std::string_view input);

// Returns the day the input spells in the layout "2006-01-02", at 00:00:00 with offset 0.
std::expected<GoTime, LayoutFailure> walk_date(std::string_view input);

// Returns the instant of a wall-clock reading taken in `offset` (no range checks).
GoTime at(std::int64_t year, int month, int day, int hour, int minute, int second,
          std::uint32_t nanos, std::int32_t offset);

// Returns the nanoseconds of a fraction given with its separator (".5" gives 500,000,000); digits
// after the ninth are ignored.
std::uint32_t nanoseconds(std::string_view fraction);

// Appends `value` in decimal, "-" first when negative, zero-padded to at least `width` digits.
void push_int(std::string& out, std::int64_t value, int width);

// ---- Time fields of records ----
//
// A time field is read from all the occurrences of its key in an object, in document order. In
// the checking pass every occurrence that is not null must be a valid time literal; in the
// building pass the last occurrence that is not null gives the value, so a null never clears a
// time read before it, and a key that is missing or null only gives the zero time.

// Checking pass over one occurrence: success for null or a valid time literal, else the parse
// error (any kind but a string gives "time: input is not a JSON string").
std::expected<void, Error> check_time_value(Raw value);

// Building pass over one occurrence that is not null: its time, a failure turned into
// Error::Custom with the same display text.
std::expected<GoTime, Error> read_time_value(Raw value);

// Checking pass over all occurrences of a time field (or an optional time field): the first
// failure in document order.
std::expected<void, Error> check_time_field(std::span<const Raw> occurrences);

// Building pass of a time field: the last non-null occurrence's time, or the zero time.
std::expected<GoTime, Error> read_time_field(std::span<const Raw> occurrences);

// Building pass of an optional time field: absent when there is no occurrence or the last one is
// null, else the time of the last occurrence.
std::expected<std::optional<GoTime>, Error> read_optional_time_field(
    std::span<const Raw> occurrences);

// Appends the time's stored text as a JSON string; a time that cannot be written gives
// Error::Custom holding the time error's display text and leaves `out` unchanged.
std::expected<void, Error> append_time_json(std::string& out, const GoTime& time);

}  // namespace tessel::gocompat::json
