// Reading times: the RFC 3339 fast path, the walks of the two reference layouts, and the
// debug-quoted parse error.
#include <unicode/uchar.h>

#include <optional>

#include "json/time_calendar.hpp"
#include "tessel/gocompat/expected.hpp"
#include "tessel/gocompat/json/time.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::gocompat::json {
namespace {

// An index past the end counts as no digit, so callers may probe beyond the text without checking
// its length first.
bool is_digit(std::string_view text, std::size_t index) {
  return index < text.size() && text[index] >= '0' && text[index] <= '9';
}

// Checks nothing: the caller must have seen is_digit succeed for this index.
int digit(std::string_view text, std::size_t index) { return text[index] - '0'; }

// The value of the digits text[index, index + count) when all are present and digits.
std::optional<int> fixed_digits(std::string_view text, std::size_t index, std::size_t count) {
  int value = 0;
  for (std::size_t i = index; i < index + count; ++i) {
    if (!is_digit(text, i)) return std::nullopt;
    value = value * 10 + digit(text, i);
  }
  return value;
}

// The value of fixed_digits when it also lies within [low, high].
std::optional<int> fixed_digits_in(std::string_view text, std::size_t index, std::size_t count,
                                   int low, int high) {
  // Missing digits and a value out of range give the same empty result, which suits parse_fast;
  // the walks call fixed_digits instead because they report the two differently.
  auto value = fixed_digits(text, index, count);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// The length of a fraction at the start of `text`: a separator accepted by `is_separator`, a
// digit, and every digit after it; 0 when there is none.
template <typename IsSeparator>
std::size_t fraction_length(std::string_view text, IsSeparator is_separator) {
  // A separator without a digit after it is no fraction and stays in the text, where the zone step
  // then rejects it. For ".25Z" the length is 3, for ".Z" it is 0.
  if (text.size() < 2 || !is_separator(text[0]) || !is_digit(text, 1)) return 0;
  std::size_t length = 2;
  while (is_digit(text, length)) ++length;
  return length;
}

// The fixed form YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm) with every field in range.
std::optional<GoTime> parse_fast(std::string_view text) {
  // The date and time up to the seconds take 19 characters, so the fixed positions read below all
  // exist. An empty result is not yet an error: parse_rfc3339 then tries walk_rfc3339.
  if (text.size() < 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = fixed_digits(text, 0, 4);
  const auto month = fixed_digits_in(text, 5, 2, 1, 12);
  // Year and month must be known before days_in_month can give the upper limit for the day.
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
    // The exact length also rejects text after the offset, as the comparison with "Z" does for the
    // other form.
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') {
      return std::nullopt;
    }
    const auto zone_hours = fixed_digits_in(rest, 1, 2, 0, 23);
    const auto zone_minutes = fixed_digits_in(rest, 4, 2, 0, 59);
    if (!zone_hours || !zone_minutes) return std::nullopt;
    // For "-05:30" this is 5 * 3600 + 30 * 60 = 19800, which the next line turns into -19800.
    offset = *zone_hours * 3600 + *zone_minutes * 60;
    if (rest[0] == '-') offset = -offset;
  }
  return at(*year, *month, *day, *hour, *minute, *second, nanos, offset);
}

LayoutFailure unmatched(std::string_view rest, std::string_view element) {
  return LayoutFailure{LayoutFailure::Unmatched{std::string(rest), element}};
}

LayoutFailure out_of_range(std::string_view field) {
  return LayoutFailure{LayoutFailure::OutOfRange{field}};
}

LayoutFailure extra_text(std::string_view rest) {
  return LayoutFailure{LayoutFailure::ExtraText{std::string(rest)}};
}

// What walk_date_prefix has read: the month is within 1 to 12, but the day is any two digits until
// day_in_range is asked. `rest` points into the input.
struct DatePrefix {
  std::int64_t year;
  int month;
  int day;
  std::string_view rest;
};

std::expected<DatePrefix, LayoutFailure> walk_date_prefix(std::string_view input) {
  const auto year = fixed_digits(input, 0, 4);
  if (!year) return std::unexpected(unmatched(input, "2006"));
  // Four digits were read, so the input has at least 4 characters and substr(4) cannot throw; at
  // exactly 4 it gives an empty rest for the failure. The same holds for the separator at 7.
  if (input.size() <= 4 || input[4] != '-') return std::unexpected(unmatched(input.substr(4), "-"));
  const auto month = fixed_digits(input, 5, 2);
  if (!month) return std::unexpected(unmatched(input.substr(5), "01"));
  if (*month < 1 || *month > 12) return std::unexpected(out_of_range("month"));
  if (input.size() <= 7 || input[7] != '-') return std::unexpected(unmatched(input.substr(7), "-"));
  const auto day = fixed_digits(input, 8, 2);
  if (!day) return std::unexpected(unmatched(input.substr(8), "02"));
  // The day's range is left to the callers, which check it after all the syntax: "2023-02-30x"
  // fails in walk_date for its extra text, not for its day.
  return DatePrefix{*year, *month, *day, input.substr(10)};
}

bool day_in_range(const DatePrefix& date) {
  return date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

// Reads the literal `literal` at the start of `rest`, or fails with it as the unmatched element.
std::expected<void, LayoutFailure> expect_literal(std::string_view& rest,
                                                  std::string_view literal) {
  // `rest` moves on only after a match, so a failure carries the text from the point where reading
  // stopped.
  if (!rest.starts_with(literal)) return std::unexpected(unmatched(rest, literal));
  rest.remove_prefix(literal.size());
  return {};
}

// Reads two digits at most `maximum` at the start of `rest`.
std::expected<int, LayoutFailure> expect_two_digits(std::string_view& rest,
                                                    std::string_view element, int maximum,
                                                    std::string_view field) {
  const auto value = fixed_digits(rest, 0, 2);
  // Missing digits are reported with the layout element, a value too large with the field's name:
  // for seconds, "5x" is unmatched "05" and "60" is out of range.
  if (!value) return std::unexpected(unmatched(rest, element));
  if (*value > maximum) return std::unexpected(out_of_range(field));
  rest.remove_prefix(2);
  return *value;
}

// Reads the zone element "Z07:00" at the start of `rest` and returns its offset.
std::expected<std::int32_t, LayoutFailure> expect_zone(std::string_view& rest) {
  // Keeps the zone's start, since the sign is still needed after `rest` has moved past it.
  const std::string_view zone = rest;
  if (zone.starts_with('Z')) {
    rest.remove_prefix(1);
    return 0;
  }
  if (zone.size() < 6 || zone[3] != ':') return std::unexpected(unmatched(zone, "Z07:00"));
  const auto hours = fixed_digits(zone, 1, 2);
  if (!hours) return std::unexpected(unmatched(zone, "Z07:00"));
  const auto minutes = fixed_digits(zone, 4, 2);
  // The order of these checks decides which failure is reported: "+25:61" names the minute, and
  // "x25:00" names the hour although its sign is wrong too. Both limits are inclusive, so
  // "+24:60", which parse_fast refuses, gives 86400 + 3600 = 90000 here.
  if (minutes && *minutes > 60) return std::unexpected(out_of_range("time zone offset minute"));
  if (*hours > 24) return std::unexpected(out_of_range("time zone offset hour"));
  if (!minutes || (zone[0] != '+' && zone[0] != '-')) {
    return std::unexpected(unmatched(zone, "Z07:00"));
  }
  const std::int32_t offset = *hours * 3600 + *minutes * 60;
  rest.remove_prefix(6);
  return zone[0] == '-' ? -offset : offset;
}

// ---- Debug quoting of the parse error ----

// Decodes the character at the start of `bytes` (not empty). An invalid sequence is the longest
// start of a valid one (at least one byte) and decodes as U+FFFD.
std::pair<char32_t, std::size_t> decode_lossy(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  char32_t code = 0;
  // The leads C0, C1 and F5 to FF begin no valid sequence, and 80 to BF only continue one; all of
  // these take the single-byte branch at the end.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    // The narrowed range of the second byte shuts out overlong forms after E0 and F0, surrogates
    // after ED, and values above U+10FFFF after F4.
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {U'\uFFFD', 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    // Only the bytes before the offending one are consumed, so that one is decoded afresh: E2 82
    // 41 gives U+FFFD with length 2, then "A".
    if (i >= bytes.size() || byte(i) < low || byte(i) > high) return {U'\uFFFD', i};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return {code, length};
}

// Whether Unicode classes the character as printable: not a control, format, surrogate,
// private-use or unassigned code point, and no separator other than the space.
bool is_unicode_printable(char32_t code) {
  // The space is itself a space separator, so it must be let through before the switch refuses
  // that category.
  if (code == U' ') return true;
  switch (u_charType(static_cast<UChar32>(code))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

// The input in double quotes as a developer would read it: invalid UTF-8 replaced, short escapes
// for \0 \t \r \n \" \\, and \u{hex} for characters that are not printable or extend a grapheme.
std::string debug_quote(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!bytes.empty()) {
    const auto [code, length] = decode_lossy(bytes);
    // The length is at least 1, so the loop ends for any input.
    bytes.remove_prefix(length);
    switch (code) {
      case U'\0':
        out += "\\0";
        // Goes on with the next character of the outer loop, past the printable check below, which
        // would escape a control character a second time.
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    // A combining mark would otherwise be drawn onto the character before it, so it is escaped as
    // well.
    if (u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_GRAPHEME_EXTEND) ||
        !is_unicode_printable(code)) {
      out += "\\u{";
      bool started = false;
      for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned nibble = (code >> shift) & 0xF;
        if (nibble != 0 || started || shift == 0) {
          out += kHex[nibble];
          started = true;
        }
      }
      out += '}';
    } else {
      strings::append_utf8(out, code);
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::expected<GoTime, LayoutFailure> walk_date(std::string_view input) {
  TESSEL_TRY(const DatePrefix date, walk_date_prefix(input));
  if (!date.rest.empty()) return std::unexpected(extra_text(date.rest));
  // Checked before `at` is called, so a date such as February 30 is refused rather than passed on.
  if (!day_in_range(date)) return std::unexpected(out_of_range("day"));
  return at(date.year, date.month, date.day, 0, 0, 0, 0, 0);
}

std::expected<GoTime, LayoutFailure> walk_rfc3339(std::string_view input) {
  TESSEL_TRY(const DatePrefix date, walk_date_prefix(input));
  std::string_view rest = date.rest;

  TESSEL_TRY_VOID(expect_literal(rest, "T"));
  if (!is_digit(rest, 0)) return std::unexpected(unmatched(rest, "15"));
  int hour = digit(rest, 0);
  // The hour may have one digit, unlike in parse_fast: "2024-01-02T5:04:05Z" fails there and is
  // read here with hour 5. The limit needs testing only for two digits.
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
  // A comma is accepted here besides the point, which is the only separator parse_fast takes.
  if (const std::size_t length =
          fraction_length(rest, [](char c) { return c == '.' || c == ','; })) {
    nanos = nanoseconds(rest.substr(0, length));
    rest.remove_prefix(length);
  }

  TESSEL_TRY(const std::int32_t offset, expect_zone(rest));
  if (!rest.empty()) return std::unexpected(extra_text(rest));
  if (!day_in_range(date)) return std::unexpected(out_of_range("day"));
  return at(date.year, date.month, date.day, hour, minute, second, nanos, offset);
}

// `fraction` is a separator followed by digits only, as fraction_length delimits it, so reading
// starts at index 1. Digits after the ninth are dropped without rounding, and fewer are scaled up:
// ".25" becomes 25, then 250000000 after seven multiplications by ten. The largest result,
// 999999999, fits 32 bits.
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
  // The walk decides what is accepted beyond the fixed form; its LayoutFailure is dropped, and the
  // error quotes the whole text instead.
  if (auto walked = walk_rfc3339(text)) return *walked;
  return std::unexpected(Error::time("cannot parse " + debug_quote(text) + " as RFC 3339"));
}

std::expected<GoTime, Error> GoTime::parse_json_literal(std::string_view raw) {
  // The length is tested because a single quotation mark would pass as both first and last
  // character. Escapes between the marks are not decoded, so a literal containing one fails to
  // parse, and null is refused here: callers that allow it test for it first.
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') {
    return std::unexpected(Error::time("input is not a JSON string"));
  }
  return parse_rfc3339(raw.substr(1, raw.size() - 2));
}

}  // namespace tessel::gocompat::json
