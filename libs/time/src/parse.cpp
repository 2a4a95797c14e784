// Reading stored times: the RFC 3339 fast path before the layout walk, and the JSON literal form.
#include <optional>

#include "digits.hpp"
#include "tessel/time/layout.hpp"
#include "tessel/time/time.hpp"

namespace tessel::time {
namespace {

using digits::fixed_digits;
using digits::fixed_digits_in;
using digits::fraction_length;

// The fixed form YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm) with every field in range.
std::optional<GoTime> parse_fast(std::string_view text) {
  if (text.size() < 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = fixed_digits(text, 0, 4);
  const auto month = fixed_digits_in(text, 5, 2, 1, 12);
  if (!year || !month) return std::nullopt;
  const auto day = fixed_digits_in(text, 8, 2, 1, days_in_month(*year, *month));
  const auto hour = fixed_digits_in(text, 11, 2, 0, 23);
  const auto minute = fixed_digits_in(text, 14, 2, 0, 59);
  const auto second = fixed_digits_in(text, 17, 2, 0, 59);
  if (!day || !hour || !minute || !second) return std::nullopt;

  std::string_view rest = text.substr(19);
  std::uint32_t nanos = 0;
  if (const std::size_t length = fraction_length(rest, [](char c) { return c == '.'; })) {
    nanos = nanoseconds(rest.substr(0, length));
    rest.remove_prefix(length);
  }

  std::int32_t offset = 0;
  if (rest != "Z") {
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') {
      return std::nullopt;
    }
    const auto zone_hours = fixed_digits_in(rest, 1, 2, 0, 23);
    const auto zone_minutes = fixed_digits_in(rest, 4, 2, 0, 59);
    if (!zone_hours || !zone_minutes) return std::nullopt;
    offset = *zone_hours * 3600 + *zone_minutes * 60;
    if (rest[0] == '-') offset = -offset;
  }
  return at(*year, *month, *day, *hour, *minute, *second, nanos, offset);
}

}  // namespace

std::uint32_t nanoseconds(std::string_view fraction) {
  std::uint32_t value = 0;
  int digits = 0;
  for (std::size_t i = 1; i < fraction.size() && digits < 9; ++i, ++digits) {
    value = value * 10 + static_cast<std::uint32_t>(fraction[i] - '0');
  }
  for (; digits < 9; ++digits) value *= 10;
  return value;
}

std::expected<GoTime, Error> GoTime::parse_rfc3339(std::string_view text) {
  if (auto fast = parse_fast(text)) return *fast;
  if (auto walked = walk_rfc3339(text)) return *walked;
  return std::unexpected(Error(Error::NotRfc3339{std::string(text)}));
}

std::expected<GoTime, Error> GoTime::parse_json_literal(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') {
    return std::unexpected(Error(Error::NotJsonString{}));
  }
  return parse_rfc3339(raw.substr(1, raw.size() - 2));
}

}  // namespace tessel::time
