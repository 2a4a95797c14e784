// Reading stored times: the RFC 3339 fast path before the layout walk, and the JSON literal form.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "tessel/time/layout.hpp"
#include "tessel/time/time.hpp"

namespace tessel::time {
namespace {

// The value of the two digits at `at`, or -1 when either is not a digit.
[[gnu::always_inline]] inline int two_digits(const char* at) {
  const unsigned tens = static_cast<unsigned char>(at[0]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(at[1]) - unsigned{'0'};
  if (tens > 9 || ones > 9) return -1;
  return static_cast<int>(tens * 10 + ones);
}

[[gnu::always_inline]] inline bool is_digit(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'} <= 9;
}

// Whether the eight bytes at `at` are all digits; if so, sets `value` to the number they write.
// Most stored fractions have nine digits, so they are read eight at a time in a machine word.
[[gnu::always_inline]] inline bool eight_digits(const char* at, std::uint32_t& value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  // A byte is a digit when its high half is 3 and adding 6 leaves it at 3.
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
  if (((word & kHighHalves) | (((word + 0x0606060606060606) & kHighHalves) >> 4)) !=
      0x3333333333333333) {
    return false;
  }
  // The first digit is the lowest byte: fold neighbouring digits into pairs, then fours, then
  // the whole.
  word -= 0x3030303030303030;
  word = (word * 10) + (word >> 8);
  word = (((word & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
          (((word >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
         32;
  value = static_cast<std::uint32_t>(word);
  return true;
}

// The fixed form YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm) with every field in range. Every
// stored time has this form, so its fields are read in place, two digits at a time.
std::optional<GoTime> parse_fast(std::string_view text) {
  // The shortest such text is the 19 bytes of the date and clock and a "Z".
  if (text.size() < 20) return std::nullopt;
  const char* const p = text.data();
  if (p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':') {
    return std::nullopt;
  }
  const int century = two_digits(p);
  const int year_in_century = two_digits(p + 2);
  const int month = two_digits(p + 5);
  const int day = two_digits(p + 8);
  const int hour = two_digits(p + 11);
  const int minute = two_digits(p + 14);
  const int second = two_digits(p + 17);
  // Each is -1 when it is not two digits, so one test finds any of them missing.
  if ((century | year_in_century | month | day | hour | minute | second) < 0) return std::nullopt;
  const int year = century * 100 + year_in_century;
  if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59 || day < 1 ||
      day > days_in_month(year, month)) {
    return std::nullopt;
  }

  std::size_t cursor = 19;
  std::uint32_t nanos = 0;
  if (p[cursor] == '.' && cursor + 1 < text.size() && is_digit(p[cursor + 1])) {
    // Nine digits at most count; the rest are passed over.
    ++cursor;
    int digits = 0;
    if (cursor + 8 <= text.size() && eight_digits(p + cursor, nanos)) {
      cursor += 8;
      digits = 8;
    }
    for (; cursor < text.size() && is_digit(p[cursor]); ++cursor) {
      if (digits < 9) {
        nanos = nanos * 10 + static_cast<std::uint32_t>(p[cursor] - '0');
        ++digits;
      }
    }
    for (; digits < 9; ++digits) nanos *= 10;
  }

  const std::string_view rest = text.substr(cursor);
  std::int32_t offset = 0;
  if (rest != "Z") {
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') {
      return std::nullopt;
    }
    const int zone_hours = two_digits(rest.data() + 1);
    const int zone_minutes = two_digits(rest.data() + 4);
    if (zone_hours < 0 || zone_hours > 23 || zone_minutes < 0 || zone_minutes > 59) {
      return std::nullopt;
    }
    offset = zone_hours * 3600 + zone_minutes * 60;
    if (rest[0] == '-') offset = -offset;
  }
  return at(year, month, day, hour, minute, second, nanos, offset);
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
