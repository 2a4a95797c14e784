#include "tessel/time/time.hpp"

#include <limits>

#include "day_count.hpp"

namespace tessel::time {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int32_t kMaxOffset = 359'999;
constexpr std::int64_t kInstantLimit = std::int64_t{1} << 62;

// The wall-clock reading as whole days since 1970-01-01 and the second of that day.
struct WallReading {
  std::int64_t days;
  std::int64_t second_of_day;
};

WallReading wall_reading(const GoTime& time) {
  const std::int64_t wall = time.seconds + time.offset;
  const std::int64_t days = floor_div(wall, kSecondsPerDay);
  return {days, wall - days * kSecondsPerDay};
}

void push_two_digits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::expected<GoTime, Error> GoTime::from_unix(std::int64_t seconds, std::int64_t nanoseconds,
                                               std::int32_t offset) {
  if (offset < -kMaxOffset || offset > kMaxOffset)
    return std::unexpected(Error(Error::InstantOutOfRange{}));
  const std::int64_t carry = floor_div(nanoseconds, kNanosPerSecond);
  const auto nanos = static_cast<std::uint32_t>(nanoseconds - carry * kNanosPerSecond);
  std::int64_t total = 0;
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
  TimeText result{std::string(), false, false};
  std::string& out = result.text;
  out.reserve(35);

  const CivilDate civil = date();
  const TimeOfDay time_of_day = clock();
  push_int(out, civil.year, 4);
  result.year_fits = out.size() == 4;
  out += '-';
  push_two_digits(out, civil.month);
  out += '-';
  push_two_digits(out, civil.day);
  out += 'T';
  push_two_digits(out, time_of_day.hour);
  out += ':';
  push_two_digits(out, time_of_day.minute);
  out += ':';
  push_two_digits(out, time_of_day.second);

  if (with_fraction && nanos != 0) {
    char digits[9];
    std::uint32_t rest = nanos;
    for (int i = 8; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    int length = 9;
    while (digits[length - 1] == '0') --length;
    out += '.';
    out.append(digits, static_cast<std::size_t>(length));
  }

  if (offset == 0) {
    out += 'Z';
    result.zone_fits = true;
    return result;
  }
  const std::int32_t minutes = offset / 60;  // truncated toward zero
  out += offset < -59 ? '-' : '+';
  const std::int32_t absolute_minutes = minutes < 0 ? -minutes : minutes;
  push_int(out, absolute_minutes / 60, 2);
  out += ':';
  push_two_digits(out, absolute_minutes % 60);
  result.zone_fits = absolute_minutes < 1440;
  return result;
}

std::string GoTime::format_rfc3339() const { return layout(false).text; }

std::expected<std::string, Error> GoTime::to_rfc3339_nano() const {
  TimeText text = layout(true);
  if (!text.year_fits) return std::unexpected(Error(Error::YearOutOfRange{}));
  if (!text.zone_fits) {
    return std::unexpected(Error(Error::ZoneHourOutOfRange{}));
  }
  return std::move(text.text);
}

std::strong_ordering compare_instants(const GoTime& a, const GoTime& b) {
  if (auto order = a.seconds <=> b.seconds; order != 0) return order;
  return a.nanos <=> b.nanos;
}

GoTime at(std::int64_t year, int month, int day, int hour, int minute, int second,
          std::uint32_t nanos, std::int32_t offset) {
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
  char digits[20];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int pad = length; pad < width; ++pad) out += '0';
  while (length > 0) out += digits[--length];
}

}  // namespace tessel::time
