/*
 * Turns an instant, held as seconds since 1970 with nanoseconds and a UTC offset, into calendar
 * fields and RFC 3339 text, and builds such instants from Unix or calendar values. Reading goes
 * through wall_reading, which adds the offset before splitting days from seconds, so date(),
 * clock() and the text agree. One writer, write_layout, fills a stack buffer and reports whether
 * year and zone fit; format_rfc3339() ignores those flags, while append_rfc3339_nano() turns them
 * into errors.
 */
#include "tessel/time/time.hpp"

#include <algorithm>
#include <limits>

#include "day_count.hpp"
#include "tessel/base/expected.hpp"

namespace tessel::time {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int32_t kMaxOffset = 359'999;
// Half the int64 range, so seconds within it can take an offset of up to kMaxOffset without
// overflowing.
constexpr std::int64_t kInstantLimit = std::int64_t{1} << 62;

// The wall-clock reading as whole days since 1970-01-01 and the second of that day.
struct WallReading {
  std::int64_t days;
  std::int64_t second_of_day;
};

WallReading wall_reading(const GoTime& time) {
  const std::int64_t wall = time.seconds + time.offset;
  // Floor division keeps the second of the day in 0 to 86,399 before 1970 too: a wall time of -1
  // gives day -1 and second 86,399.
  const std::int64_t days = floor_div(wall, kSecondsPerDay);
  return {days, wall - days * kSecondsPerDay};
}

// Room for the longest text: a year of up to 19 digits with its sign, the fixed fields, nine
// fraction digits and a zone of up to five hour digits.
constexpr std::size_t kLongestText = 64;

// Writes the decimal digits of `magnitude`, zero-padded to `width`, at `out`; returns the end.
char* write_padded(char* out, std::uint64_t magnitude, int width) {
  // Twenty digits hold the largest uint64; the loop runs at least once, so zero still yields a
  // digit.
  char digits[20];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int pad = length; pad < width; ++pad) *out++ = '0';
  while (length > 0) *out++ = digits[--length];
  return out;
}

char* write_two_digits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

struct LayoutFlags {
  std::size_t length;
  bool year_fits;
  bool zone_fits;
};

// Writes the text form of `time` into `buffer` (at least kLongestText bytes).
LayoutFlags write_layout(const GoTime& time, bool with_fraction, char* buffer) {
  const WallReading wall = wall_reading(time);
  const CivilDate civil = civil_from_days(wall.days);
  const auto second_of_day = static_cast<int>(wall.second_of_day);
  char* out = buffer;
  if (civil.year < 0) *out++ = '-';
  // Negating after the cast to unsigned is defined even for the lowest int64. The sign sits
  // outside the width, so year -1 becomes -0001.
  out = write_padded(out,
                     civil.year < 0 ? 0 - static_cast<std::uint64_t>(civil.year)
                                    : static_cast<std::uint64_t>(civil.year),
                     4);
  // A minus sign or a fifth digit makes the length differ from 4, so this one test covers 0 to
  // 9999.
  const bool year_fits = out - buffer == 4;
  *out++ = '-';
  out = write_two_digits(out, civil.month);
  *out++ = '-';
  out = write_two_digits(out, civil.day);
  *out++ = 'T';
  out = write_two_digits(out, second_of_day / 3600);
  *out++ = ':';
  out = write_two_digits(out, second_of_day % 3600 / 60);
  *out++ = ':';
  out = write_two_digits(out, second_of_day % 60);

  if (with_fraction && time.nanos != 0) {
    *out++ = '.';
    char* fraction = out;
    // Padding to nine digits comes first: 5 becomes 000000005, and 120000000 is then cut to 12.
    out = write_padded(out, time.nanos, 9);
    while (out > fraction && out[-1] == '0') --out;
  }

  if (time.offset == 0) {
    *out++ = 'Z';
    return {static_cast<std::size_t>(out - buffer), year_fits, true};
  }
  // An offset of -59 gives 0 minutes and a plus sign, -60 gives -1 and a minus, and -90 also shows
  // as -00:01.
  const std::int32_t minutes = time.offset / 60;  // truncated toward zero
  *out++ = time.offset < -59 ? '-' : '+';
  const std::int32_t absolute_minutes = minutes < 0 ? -minutes : minutes;
  out = write_padded(out, static_cast<std::uint64_t>(absolute_minutes / 60), 2);
  *out++ = ':';
  out = write_two_digits(out, absolute_minutes % 60);
  return {static_cast<std::size_t>(out - buffer), year_fits, absolute_minutes < 1440};
}

}  // namespace

std::expected<GoTime, Error> GoTime::from_unix(std::int64_t seconds, std::int64_t nanoseconds,
                                               std::int32_t offset) {
  if (offset < -kMaxOffset || offset > kMaxOffset)
    return std::unexpected(Error(Error::InstantOutOfRange{}));
  // With -1 nanosecond the carry is -1 and 999,999,999 is left over, so nanos stays below one
  // second and is not negative.
  const std::int64_t carry = floor_div(nanoseconds, kNanosPerSecond);
  const auto nanos = static_cast<std::uint32_t>(nanoseconds - carry * kNanosPerSecond);
  std::int64_t total = 0;
  // The range is tested after the carry, so 2^62 seconds with -1 nanosecond still fits.
  if (__builtin_add_overflow(seconds, carry, &total) || total < -kInstantLimit ||
      total >= kInstantLimit) {
    return std::unexpected(Error(Error::InstantOutOfRange{}));
  }
  return GoTime{total, nanos, offset};
}

CivilDate GoTime::date() const { return civil_from_days(wall_reading(*this).days); }

TimeOfDay GoTime::clock() const {
  const auto second_of_day = static_cast<int>(wall_reading(*this).second_of_day);
  return {second_of_day / 3600, second_of_day % 3600 / 60, second_of_day % 60};
}

TimeText GoTime::layout(bool with_fraction) const {
  char buffer[kLongestText];
  const LayoutFlags flags = write_layout(*this, with_fraction, buffer);
  return TimeText{std::string(buffer, flags.length), flags.year_fits, flags.zone_fits};
}

std::string GoTime::format_rfc3339() const { return layout(false).text; }

std::expected<std::string, Error> GoTime::to_rfc3339_nano() const {
  std::string text;
  TESSEL_TRY_VOID(append_rfc3339_nano(text));
  return text;
}

std::expected<void, Error> GoTime::append_rfc3339_nano(std::string& out) const {
  char buffer[kLongestText];
  const LayoutFlags flags = write_layout(*this, true, buffer);
  // Both tests come before the append, so a refusal leaves the string as it was.
  if (!flags.year_fits) return std::unexpected(Error(Error::YearOutOfRange{}));
  if (!flags.zone_fits) return std::unexpected(Error(Error::ZoneHourOutOfRange{}));
  out.append(buffer, flags.length);
  return {};
}

std::strong_ordering compare_instants(const GoTime& a, const GoTime& b) {
  if (auto order = a.seconds <=> b.seconds; order != 0) return order;
  return a.nanos <=> b.nanos;
}

GoTime at(std::int64_t year, int month, int day, int hour, int minute, int second,
          std::uint32_t nanos, std::int32_t offset) {
  // Subtracting the offset undoes the addition in wall_reading: 2024-01-01 00:30:00 at offset 3600
  // gives 1,704,065,400. The fields are not checked here.
  const std::int64_t seconds = days_from_civil(year, month, day) * kSecondsPerDay +
                               std::int64_t{hour} * 3600 + minute * 60 + second - offset;
  return GoTime{seconds, nanos, offset};
}

void push_int(std::string& out, std::int64_t value, int width) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    out += '-';
    magnitude = 0 - magnitude;
  }
  // The local array holds 20 digits, so wider padding goes straight to the string.
  if (width > 20) out.append(static_cast<std::size_t>(width - 20), '0');
  char digits[20];
  out.append(digits, write_padded(digits, magnitude, std::min(width, 20)));
}

}  // namespace tessel::time
