/*
 * Checks typed dates and times against the two layouts from left to right. Both walks share
 * walk_date_prefix; the time walk then passes one `rest` view through the expect_ helpers, which
 * cut off what they matched, so an unmatched failure can quote the input from where it stopped.
 * The order of the checks decides which failure is reported when an input has several, so moving
 * one changes the messages.
 */
#include "tessel/time/layout.hpp"

#include <optional>

#include "digits.hpp"
#include "tessel/base/expected.hpp"

namespace tessel::time {
namespace {

using digits::digit;
using digits::fixed_digits;
using digits::fraction_length;
using digits::is_digit;

LayoutFailure unmatched(std::string_view rest, std::string_view element) {
  return LayoutFailure{LayoutFailure::Unmatched{std::string(rest), element}};
}

LayoutFailure out_of_range(std::string_view field) {
  return LayoutFailure{LayoutFailure::OutOfRange{field}};
}

LayoutFailure extra_text(std::string_view rest) {
  return LayoutFailure{LayoutFailure::ExtraText{std::string(rest)}};
}

// `rest` points into the caller's input. The month has been checked here but the day has not; the
// walks do that later with day_in_range.
struct DatePrefix {
  std::int64_t year;
  int month;
  int day;
  std::string_view rest;
};

std::expected<DatePrefix, LayoutFailure> walk_date_prefix(std::string_view input) {
  const auto year = fixed_digits(input, 0, 4);
  if (!year) return std::unexpected(unmatched(input, "2006"));
  // Four digits were just read, so the input has at least four bytes and substr(4) can't throw; it
  // is empty when the input ends there.
  if (input.size() <= 4 || input[4] != '-') return std::unexpected(unmatched(input.substr(4), "-"));
  const auto month = fixed_digits(input, 5, 2);
  if (!month) return std::unexpected(unmatched(input.substr(5), "01"));
  // The range is checked before the next "-" is looked for, so "2024-13" reports the month and not
  // the missing separator.
  if (*month < 1 || *month > 12) return std::unexpected(out_of_range("month"));
  if (input.size() <= 7 || input[7] != '-') return std::unexpected(unmatched(input.substr(7), "-"));
  const auto day = fixed_digits(input, 8, 2);
  if (!day) return std::unexpected(unmatched(input.substr(8), "02"));
  return DatePrefix{*year, *month, *day, input.substr(10)};
}

// Relies on walk_date_prefix having limited the month to 1 to 12, since days_in_month uses it as
// an index.
bool day_in_range(const DatePrefix& date) {
  return date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

// Reads the literal `literal` at the start of `rest`, or fails with it as the unmatched element.
std::expected<void, LayoutFailure> expect_literal(std::string_view& rest,
                                                  std::string_view literal) {
  if (!rest.starts_with(literal)) return std::unexpected(unmatched(rest, literal));
  rest.remove_prefix(literal.size());
  return {};
}

// Reads two digits at most `maximum` at the start of `rest`.
std::expected<int, LayoutFailure> expect_two_digits(std::string_view& rest,
                                                    std::string_view element, int maximum,
                                                    std::string_view field) {
  const auto value = fixed_digits(rest, 0, 2);
  if (!value) return std::unexpected(unmatched(rest, element));
  // There is no lower bound to check, as 00 is valid for minutes and seconds. On failure `rest` is
  // left untouched.
  if (*value > maximum) return std::unexpected(out_of_range(field));
  rest.remove_prefix(2);
  return *value;
}

// Reads the zone element "Z07:00" at the start of `rest` and returns its offset.
std::expected<std::int32_t, LayoutFailure> expect_zone(std::string_view& rest) {
  // A copy of the view, so the sign can still be read after `rest` has moved on.
  const std::string_view zone = rest;
  if (zone.starts_with('Z')) {
    rest.remove_prefix(1);
    return 0;
  }
  if (zone.size() < 6 || zone[3] != ':') return std::unexpected(unmatched(zone, "Z07:00"));
  const auto hours = fixed_digits(zone, 1, 2);
  if (!hours) return std::unexpected(unmatched(zone, "Z07:00"));
  const auto minutes = fixed_digits(zone, 4, 2);
  // Ranges come before the sign and before missing minute digits: "+25:61" reports the minute, and
  // "+25:xx" the hour. Both limits are inclusive, so "+24:60" passes with 86,400 + 3,600 = 90,000
  // seconds.
  if (minutes && *minutes > 60) return std::unexpected(out_of_range("time zone offset minute"));
  if (*hours > 24) return std::unexpected(out_of_range("time zone offset hour"));
  if (!minutes || (zone[0] != '+' && zone[0] != '-')) {
    return std::unexpected(unmatched(zone, "Z07:00"));
  }
  const std::int32_t offset = *hours * 3600 + *minutes * 60;
  rest.remove_prefix(6);
  // "-05:30" gives -(18,000 + 1,800) = -19,800.
  return zone[0] == '-' ? -offset : offset;
}

}  // namespace

std::expected<GoTime, LayoutFailure> walk_date(std::string_view input) {
  TESSEL_TRY(const DatePrefix date, walk_date_prefix(input));
  if (!date.rest.empty()) return std::unexpected(extra_text(date.rest));
  // Comes after the check for left-over text, so "2023-02-30x" reports the extra "x" and not the
  // day.
  if (!day_in_range(date)) return std::unexpected(out_of_range("day"));
  return at(date.year, date.month, date.day, 0, 0, 0, 0, 0);
}

std::expected<GoTime, LayoutFailure> walk_rfc3339(std::string_view input) {
  TESSEL_TRY(const DatePrefix date, walk_date_prefix(input));
  std::string_view rest = date.rest;

  TESSEL_TRY_VOID(expect_literal(rest, "T"));
  if (!is_digit(rest, 0)) return std::unexpected(unmatched(rest, "15"));
  int hour = digit(rest, 0);
  // A second digit is optional: "9:" reads as hour 9, which needs no range check.
  if (is_digit(rest, 1)) {
    hour = hour * 10 + digit(rest, 1);
    if (hour > 23) return std::unexpected(out_of_range("hour"));
    rest.remove_prefix(2);
  } else {
    rest.remove_prefix(1);
  }
  TESSEL_TRY_VOID(expect_literal(rest, ":"));
  TESSEL_TRY(const int minute, expect_two_digits(rest, "04", 59, "minute"));
  TESSEL_TRY_VOID(expect_literal(rest, ":"));
  TESSEL_TRY(const int second, expect_two_digits(rest, "05", 59, "second"));

  std::uint32_t nanos = 0;
  // A separator with no digit after it has length 0 and stays in `rest`, where expect_zone then
  // rejects it. For ",25" the length is 3 and `nanos` becomes 250,000,000.
  if (const std::size_t length =
          fraction_length(rest, [](char c) { return c == '.' || c == ','; })) {
    nanos = nanoseconds(rest.substr(0, length));
    rest.remove_prefix(length);
  }

  TESSEL_TRY(const std::int32_t offset, expect_zone(rest));
  if (!rest.empty()) return std::unexpected(extra_text(rest));
  // The day is judged last, so "2023-02-30T10:00:00+25:00" reports the zone hour. at() does no
  // range checks, so the fields must be checked before it is called.
  if (!day_in_range(date)) return std::unexpected(out_of_range("day"));
  return at(date.year, date.month, date.day, hour, minute, second, nanos, offset);
}

}  // namespace tessel::time
