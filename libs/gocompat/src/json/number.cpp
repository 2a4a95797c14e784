#include "tessel/gocompat/json/number.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tessel::gocompat::json {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::unexpected<Error> refuse(std::string_view literal, std::string_view target) {
  return std::unexpected(Error::number(std::string(literal), target));
}

// The parts of a literal that follows the JSON number grammar.
struct NumberShape {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  std::int64_t exponent = 0;  // saturated far beyond any float64 exponent
};

std::optional<NumberShape> parse_shape(std::string_view text) {
  NumberShape shape;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    shape.negative = true;
    ++i;
  }
  const std::size_t integer_begin = i;
  if (i == text.size() || !is_digit(text[i])) return std::nullopt;
  if (text[i++] != '0') {
    while (i < text.size() && is_digit(text[i])) ++i;
  }
  shape.integer_digits = text.substr(integer_begin, i - integer_begin);
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_begin = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == fraction_begin) return std::nullopt;
    shape.fraction_digits = text.substr(fraction_begin, i - fraction_begin);
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    const std::size_t exponent_begin = i;
    constexpr std::int64_t kSaturation = 1'000'000'000'000;
    while (i < text.size() && is_digit(text[i])) {
      if (shape.exponent < kSaturation) shape.exponent = shape.exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == exponent_begin) return std::nullopt;
    if (exponent_negative) shape.exponent = -shape.exponent;
  }
  if (i != text.size()) return std::nullopt;
  return shape;
}

// The decimal exponent of the leading significant digit of a non-zero literal: the value lies in
// [10^m, 10^(m+1)).
std::int64_t leading_magnitude(const NumberShape& shape) {
  const std::size_t integer_lead = shape.integer_digits.find_first_not_of('0');
  if (integer_lead != std::string_view::npos) {
    return static_cast<std::int64_t>(shape.integer_digits.size() - integer_lead - 1) +
           shape.exponent;
  }
  const std::size_t fraction_lead = shape.fraction_digits.find_first_not_of('0');
  if (fraction_lead == std::string_view::npos) return std::numeric_limits<std::int32_t>::min();
  return -static_cast<std::int64_t>(fraction_lead + 1) + shape.exponent;
}

// Reads the float64 nearest to a grammatical literal; none when it rounds to an infinity.
std::optional<double> read_float(std::string_view text, const NumberShape& shape) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return value;
  if (error == std::errc::result_out_of_range && leading_magnitude(shape) < 0) {
    // The standard library refuses results that round to zero; they are zero of the sign.
    return shape.negative ? -0.0 : 0.0;
  }
  return std::nullopt;
}

[[noreturn]] void internal_fault(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// Up to 17 significant digits and the decimal exponent of the first: d1.d2d3... x 10^exponent.
struct Digits {
  char digits[24];
  int count = 0;
  std::int32_t exponent = 0;
};

// Splits an exponent-notation text into its digits (every byte before the "e" but the ".") and
// the exponent after the "e"; false when there is no "e" or the exponent is not a signed 32-bit
// integer.
template <typename AddDigit>
bool split_exponent_text(std::string_view text, std::int32_t& exponent, AddDigit add_digit) {
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) return false;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.' && !add_digit(text[i])) return false;
  }
  const char* begin = text.data() + e + 1;
  const char* end = text.data() + text.size();
  if (end - begin >= 2 && begin[0] == '+' && begin[1] != '-') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, exponent);
  return error == std::errc() && stop == end;
}

// Splits the standard library's shortest exponent form of a float64 ("1.2345e+06") into Digits.
bool split_into(std::string_view text, Digits& out) {
  out.count = 0;
  return split_exponent_text(text, out.exponent, [&out](char c) {
    if (out.count == static_cast<int>(sizeof out.digits)) return false;
    out.digits[out.count++] = c;
    return true;
  });
}

int decimal_length(std::uint64_t value) {
  int length = 1;
  while (value >= 10) {
    value /= 10;
    ++length;
  }
  return length;
}

// When `a` lies exactly halfway between two decimals of `count` significant digits whose leading
// exponent is `exponent`, gives the lower of them as an integer of `count` digits. That is the
// case exactly when the full expansion of `a` has count + 1 significant digits ending in 5.
std::optional<std::uint64_t> halfway_lower_neighbour(double a, int count, std::int32_t exponent) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int binary_exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    binary_exponent = biased - 1075;
  }
  const int trailing = std::countr_zero(mantissa);
  mantissa >>= trailing;
  binary_exponent += trailing;

  // The expansion is `significand` x 10^(-decimal_places), with `significand` odd and a multiple
  // of five (so ending in 5), or the case does not arise.
  std::uint64_t significand = mantissa;
  int decimal_places = 0;
  // Ties need at most 18 significant digits; anything longer is no tie.
  constexpr std::uint64_t kMaxSignificand = 1'000'000'000'000'000'000;
  if (binary_exponent < 0) {
    decimal_places = -binary_exponent;
    for (int i = 0; i < decimal_places; ++i) {
      if (significand >= kMaxSignificand / 5) return std::nullopt;
      significand *= 5;
    }
  } else {
    int fives = 0;
    std::uint64_t rest = mantissa;
    while (rest % 5 == 0) {
      rest /= 5;
      ++fives;
    }
    if (fives <= binary_exponent) return std::nullopt;
    for (int i = 0; i < binary_exponent; ++i) significand /= 5;
    decimal_places = -binary_exponent;
  }
  if (significand >= kMaxSignificand) return std::nullopt;
  const int length = decimal_length(significand);
  if (length != count + 1 || length - 1 - decimal_places != exponent) return std::nullopt;
  return significand / 10;
}

// Applies the tie rule to the shortest digits: when `a` lies exactly halfway between two decimals
// of the same length, the one with the even last digit is taken, provided it reads back as `a`.
void prefer_even_on_tie(double a, Digits& shortest) {
  const std::optional<std::uint64_t> lower =
      halfway_lower_neighbour(a, shortest.count, shortest.exponent);
  if (!lower) return;
  std::uint64_t candidate = *lower;
  const std::uint64_t last = candidate % 10;
  if (last == 9) return;
  if (last % 2 == 1) ++candidate;
  while (candidate >= 10 && candidate % 10 == 0) candidate /= 10;

  char text[64] = "0.";
  char* cursor = std::to_chars(text + 2, text + 32, candidate).ptr;
  *cursor++ = 'e';
  cursor = std::to_chars(cursor, text + sizeof text, shortest.exponent + 1).ptr;
  double back = 0;
  const auto [end, error] = std::from_chars(text, cursor, back);
  if (error != std::errc() || end != cursor || back != a) return;
  const char* digits_end =
      std::to_chars(shortest.digits, shortest.digits + sizeof shortest.digits, candidate).ptr;
  shortest.count = static_cast<int>(digits_end - shortest.digits);
}

// Writes the digits of `a` (finite, non-zero, positive) in plain or exponent layout at `out`;
// returns the end.
char* lay_out(double a, const Digits& d, char* out) {
  const int n = d.count;
  const std::int32_t e = d.exponent;
  if (a >= 1e-6 && a < 1e21) {
    if (e < 0) {
      *out++ = '0';
      *out++ = '.';
      for (std::int32_t i = 0; i < -e - 1; ++i) *out++ = '0';
      for (int i = 0; i < n; ++i) *out++ = d.digits[i];
    } else if (n > e + 1) {
      for (int i = 0; i < e + 1; ++i) *out++ = d.digits[i];
      *out++ = '.';
      for (int i = e + 1; i < n; ++i) *out++ = d.digits[i];
    } else {
      for (int i = 0; i < n; ++i) *out++ = d.digits[i];
      for (std::int32_t i = 0; i < e + 1 - n; ++i) *out++ = '0';
    }
    return out;
  }
  *out++ = d.digits[0];
  if (n > 1) {
    *out++ = '.';
    for (int i = 1; i < n; ++i) *out++ = d.digits[i];
  }
  *out++ = 'e';
  if (e < 0) {
    *out++ = '-';
    return std::to_chars(out, out + 8, -e).ptr;
  }
  *out++ = '+';
  if (e < 10) *out++ = '0';
  return std::to_chars(out, out + 8, e).ptr;
}

}  // namespace

std::expected<std::int64_t, Error> parse_int(std::string_view literal, std::string_view target) {
  std::size_t i = 0;
  const bool negative = !literal.empty() && literal[0] == '-';
  if (negative) i = 1;
  if (i == literal.size()) return refuse(literal, target);
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t value = 0;
  for (; i < literal.size(); ++i) {
    if (!is_digit(literal[i])) return refuse(literal, target);
    const auto digit = static_cast<std::uint64_t>(literal[i] - '0');
    if (value > (limit - digit) / 10) return refuse(literal, target);
    value = value * 10 + digit;
  }
  return static_cast<std::int64_t>(negative ? 0 - value : value);
}

std::expected<double, Error> parse_float(std::string_view literal, std::string_view target) {
  const std::optional<NumberShape> shape = parse_shape(literal);
  if (!shape) return refuse(literal, target);
  const std::optional<double> value = read_float(literal, *shape);
  if (!value) return refuse(literal, target);
  return *value;
}

std::expected<void, Error> append_float(std::string& out, double x) {
  if (std::isnan(x)) return std::unexpected(Error::unsupported("NaN"));
  if (std::isinf(x)) return std::unexpected(Error::unsupported(x < 0 ? "-inf" : "inf"));
  char text[64];
  char* cursor = text;
  if (std::signbit(x)) *cursor++ = '-';
  if (x == 0) {
    *cursor++ = '0';
    out.append(text, cursor);
    return {};
  }
  const double a = std::fabs(x);
  char shortest[32];
  const auto [shortest_end, error] =
      std::to_chars(shortest, shortest + sizeof shortest, a, std::chars_format::scientific);
  Digits digits;
  if (error != std::errc() || !split_into(std::string_view(shortest, shortest_end), digits)) {
    internal_fault("a float64 formats in exponent notation");
  }
  prefer_even_on_tie(a, digits);
  cursor = lay_out(a, digits, cursor);
  out.append(text, cursor);
  return {};
}

std::expected<std::string, Error> format_float(double x) {
  std::string out;
  out.reserve(24);
  if (auto appended = append_float(out, x); !appended) return std::unexpected(appended.error());
  return out;
}

std::pair<std::string, std::int32_t> split_exp(std::string_view text) {
  std::pair<std::string, std::int32_t> result;
  result.first.reserve(text.size());
  const bool split = split_exponent_text(text, result.second, [&result](char c) {
    result.first += c;
    return true;
  });
  if (!split) internal_fault("split_exp is given an exponent-notation text");
  return result;
}

}  // namespace tessel::gocompat::json
