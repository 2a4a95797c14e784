/*
 * Checks the reading and writing of JSON numbers: parse_int, parse_float, format_float,
 * append_float and split_exp. Tables fix the edges of each range, and random values are written,
 * read back and compared bit for bit. For the choice of digits on exact ties, a slower reference
 * works from the full decimal expansion and is compared with format_float.
 */
#include "tessel/gocompat/json/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace tessel::gocompat::json {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
// The smallest positive float64, 2^-1074, about 4.9e-324; half of it is the border between
// rounding up to it and down to zero.
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// was_tie records that an exact tie was met, even when the digits did not change because of it.
struct ReferenceDigits {
  std::string digits;
  bool was_tie = false;
};

// The significant digits format_float must write for `x`: the shortest round-trip digits, and on
// an exact tie between two such strings the one with the even last digit when it reads back.
ReferenceDigits reference_digits(double x) {
  // The sign plays no part in the choice of digits, so the work is done on the magnitude.
  const double a = std::fabs(x);
  // Room for the longest call below: 1100 digits after the point, plus the first digit, the point
  // and the exponent.
  char buffer[1200];
  // Without an argument, to_chars writes the shortest digits that read back to the same value;
  // with one, it writes that many digits after the point.
  auto format = [&](auto... precision) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a,
                                      std::chars_format::scientific, precision...);
    return split_exp(std::string_view(buffer, result.ptr));
  };
  ReferenceDigits reference;
  auto [digits, exponent] = format();
  const std::size_t n = digits.size();
  // Precision n gives n + 1 digits, one more than the shortest form. A tie must show a 5 there, so
  // this cheap test spares most values the long expansion. The exponents must agree, or the digits
  // would not line up.
  const auto [rounded, rounded_exponent] = format(static_cast<int>(n));
  if (rounded_exponent == exponent && rounded.back() == '5') {
    // 1100 places hold the exact expansion of any float64, which needs at most 767 significant
    // digits.
    const std::string expansion = format(1100).first;
    // A true tie is a 5 followed by nothing but zeros; any other digit after it puts the value
    // nearer to one side.
    if (expansion[n] == '5' && expansion.find_first_not_of('0', n + 1) == std::string::npos) {
      reference.was_tie = true;
      // The candidate is the expansion cut to n digits, with an odd last digit raised by one. For
      // 1125899906842624.75 the cut ends in 7 and becomes 8; for .25 it ends in 2 and stays. A
      // final 9 would need a carry, so the shortest digits are kept then.
      std::string candidate = expansion.substr(0, n);
      if (candidate.back() != '9') {
        if ((candidate.back() - '0') % 2 == 1) ++candidate.back();
        while (candidate.size() > 1 && candidate.back() == '0') candidate.pop_back();
        // split_exp counts the exponent with one digit before the point. Here all digits stand
        // after "0.", so it grows by one: 1.2345e6 is 0.12345e7.
        const std::string text = "0." + candidate + "e" + std::to_string(exponent + 1);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // The even digit is taken only when the text still reads back to the same value.
        if (back == a) digits = candidate;
      }
    }
  }
  reference.digits = digits;
  return reference;
}

// The significant digits of a text that format_float wrote.
std::string significant_digits(std::string_view text) {
  // Reduces both layouts to bare digits: "0.000001234" gives "1234", and "1.5e+21" gives "15".
  // Trailing zeros go too, since in "100" they are just padding; a zero value gives "0".
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

// A random finite float64: half of them any bit pattern, half of them decimal-looking values of
// every size, which exercise short digit strings and both layouts.
double random_double(std::mt19937_64& random) {
  // Repeats only when the random bit pattern was an infinity or a NaN.
  for (;;) {
    const std::uint64_t draw = random();
    // The lowest bit of the draw chooses the kind of value, and the next one the sign of the
    // decimal kind.
    if (draw & 1) {
      const double value = std::bit_cast<double>(random());
      if (std::isfinite(value)) return value;
      continue;
    }
    const auto digits = static_cast<double>(random() % 100000000);
    // Gives -35 to 24, so with up to eight digits the values fall on both sides of 1e-6 and 1e21,
    // where the layout changes.
    const int exponent = static_cast<int>(random() % 60) - 35;
    return (draw & 2 ? -1 : 1) * digits * std::pow(10.0, exponent);
  }
}

// Formats `count` random values, reads each back bit for bit and checks its layout.
void check_round_trips(int count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string text;
  for (int i = 0; i < count; ++i) {
    const double value = random_double(random);
    // append_float adds to the end of the string, so the reused buffer must be emptied first.
    text.clear();
    ASSERT_TRUE(append_float(text, value).has_value());
    const auto back = parse_float(text, kTargetFloat64);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << text;
    const double magnitude = std::fabs(value);
    // Zero and magnitudes from 1e-6 up to but not including 1e21 are written without an exponent.
    const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    ASSERT_EQ(text.find('e') == std::string::npos, plain) << text;
  }
}

TEST(ParseInt, AcceptsTheWholeRange) {
  // 922337203685477580 is the maximum divided by ten, where one more digit may or may not fit. The
  // minimum has no positive counterpart, so negating a parsed magnitude held as int64 would not
  // reach it. Leading zeros are accepted here.
  const std::vector<std::pair<std::string_view, std::int64_t>> cases = {
      {"0", 0},
      {"-0", 0},
      {"7", 7},
      {"-42", -42},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"922337203685477580", 922337203685477580},
      {"-9223372036854775807", -9223372036854775807},
  };
  for (const auto& [literal, value] : cases) {
    const auto parsed = parse_int(literal, kTargetInt);
    ASSERT_TRUE(parsed.has_value()) << literal << ": " << parsed.error().display();
    EXPECT_EQ(*parsed, value) << literal;
  }
}

TEST(ParseInt, RefusesOtherShapesAndOverflowWithTheLiteral) {
  // The first two rows lie one past each end of the range; 18446744073709551616 is 2^64, which
  // would wrap to 0 in unsigned arithmetic. "1.0" and "1e0" are refused for their form, though
  // their values are whole.
  for (const std::string_view literal :
       {"9223372036854775808", "-9223372036854775809", "18446744073709551616",
        "99999999999999999999999", "-92233720368547758080", "1.0", "1e2", "1E2", "-1.5", "+1", "-",
        "", " 1", "1 ", "0x10", "1e0"}) {
    const auto parsed = parse_int(literal, kTargetInt);
    ASSERT_FALSE(parsed.has_value()) << literal;
    EXPECT_EQ(parsed.error(), Error::number(std::string(literal), kTargetInt));
  }
  EXPECT_EQ(parse_int("9223372036854775808", kTargetInt).error().display(),
            "cannot read number 9223372036854775808 into int");
  EXPECT_EQ(parse_int("1e3", kTargetInt).error().display(), "cannot read number 1e3 into int");
}

TEST(ParseFloat, RoundsCorrectlyAndAcceptsUnderflow) {
  // 9007199254740993 is 2^53 + 1, halfway between two float64 values, and goes to the even one
  // below; 9007199254740995 is also halfway and goes up to 9007199254740996. The literal
  // 2.4703282292062328e-324 lies just above half the smallest subnormal, so it rounds up to it.
  const std::vector<std::pair<std::string_view, double>> cases = {
      {"0", 0.0},
      {"0.1", 0.1},
      {"-1.5", -1.5},
      {"1E2", 100.0},
      {"1e+2", 100.0},
      {"25e-1", 2.5},
      {"1e308", 1e308},
      {"1.7976931348623157e308", kMax},
      // Below the halfway point to 2^1024 still rounds to the largest float64.
      {"1.7976931348623158e308", kMax},
      {"4.9e-324", kMinSubnormal},
      {"2.4703282292062328e-324", kMinSubnormal},
      {"1e-320", 1e-320},
      {"2.2250738585072011e-308", 2.2250738585072009e-308},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740995", 9007199254740996.0},
      {"0.30000000000000004", 0.1 + 0.2},
      {"100000000000000000000000000000000000000000000000000e-50", 1.0},
      {"0.000000000000000000000000000000000000000000000000001e51", 1.0},
  };
  for (const auto& [literal, value] : cases) {
    const auto parsed = parse_float(literal, kTargetFloat64);
    ASSERT_TRUE(parsed.has_value()) << literal << ": " << parsed.error().display();
    EXPECT_EQ(bits(*parsed), bits(value)) << literal;
  }
}

TEST(ParseFloat, UnderflowKeepsTheSign) {
  // 2.4703282292062327e-324 lies just below half the smallest subnormal, so it becomes zero. A
  // zero mantissa stays zero under a huge exponent, and an exponent too long for a 64-bit integer
  // must still count as underflow.
  for (const std::string_view literal :
       {"1e-400", "2.4703282292062327e-324", "0e999999999999", "1e-99999999999999999999999",
        "0.0000000000000000000000000000000000000000000000000000001e-300"}) {
    const auto parsed = parse_float(literal, kTargetFloat64);
    ASSERT_TRUE(parsed.has_value()) << literal;
    EXPECT_EQ(bits(*parsed), bits(0.0)) << literal;
    const auto negative = parse_float("-" + std::string(literal), kTargetFloat64);
    ASSERT_TRUE(negative.has_value()) << literal;
    EXPECT_EQ(bits(*negative), bits(-0.0)) << literal;
  }
  EXPECT_EQ(bits(*parse_float("-0", kTargetFloat64)), bits(-0.0));
  EXPECT_EQ(bits(*parse_float("-0.0e5", kTargetFloat64)), bits(-0.0));
}

TEST(ParseFloat, RefusesOverflowWithTheLiteral) {
  // 1.7976931348623159e308 is past the halfway point to 2^1024, while the same literal ending in 8
  // is accepted above. Size depends on mantissa and exponent together, so a long mantissa or a
  // tiny one can overflow as well.
  for (const std::string_view literal :
       {"1e309", "-1e309", "1e400", "1.7976931348623159e308", "179769313486231590000e288",
        "1e99999999999999999999999", "0.00000000000000000001e330"}) {
    const auto parsed = parse_float(literal, kTargetFloat64);
    ASSERT_FALSE(parsed.has_value()) << literal;
    EXPECT_EQ(parsed.error(), Error::number(std::string(literal), kTargetFloat64));
  }
  EXPECT_EQ(parse_float("-1e309", kTargetFloat64).error().display(),
            "cannot read number -1e309 into float64");
}

TEST(ParseFloat, RefusesTextsOutsideTheNumberGrammar) {
  // std::from_chars accepts "inf", "nan", ".5" and "1.", so relying on it alone would let these
  // texts through.
  for (const std::string_view literal :
       {"", "-", "+1", ".5", "1.", "1e", "1e+", "inf", "nan", "0x1p3", "1 ", "01.5x"}) {
    EXPECT_FALSE(parse_float(literal, kTargetFloat64).has_value()) << literal;
  }
}

TEST(FormatFloat, WritesTheEarlierGenerationsText) {
  // The neighbours of 1e21 and 1e-6 fix where the layout changes. Exponents have a sign when
  // positive and no padding zeros. A large whole number shows its shortest digits filled up with
  // zeros, so -9223372036854775808 ends in 6000.
  const std::vector<std::pair<double, std::string_view>> cases = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100.0, "100"},
      {1024.0, "1024"},
      {123456789.125, "123456789.125"},
      {12345678.9, "12345678.9"},
      {1e20, "100000000000000000000"},
      {std::nextafter(1e21, 0.0), "999999999999999900000"},
      {1e21, "1e+21"},
      {-1e21, "-1e+21"},
      {1.5e21, "1.5e+21"},
      {1.23e23, "1.23e+23"},
      {1e100, "1e+100"},
      {1e-6, "0.000001"},
      {-1e-6, "-0.000001"},
      {1e-5, "0.00001"},
      {0.000001234, "0.000001234"},
      {std::nextafter(1e-6, 0.0), "9.999999999999997e-7"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {1.5e-10, "1.5e-10"},
      {kMinSubnormal, "5e-324"},
      {-kMinSubnormal, "-5e-324"},
      {kMax, "1.7976931348623157e+308"},
      {-9223372036854775808.0, "-9223372036854776000"},
      {9007199254740992.0, "9007199254740992"},
      {123e18, "123000000000000000000"},
      {0.5, "0.5"},
      {2.5e-300, "2.5e-300"},
  };
  for (const auto& [value, text] : cases) {
    const auto formatted = format_float(value);
    ASSERT_TRUE(formatted.has_value()) << text;
    EXPECT_EQ(*formatted, text);
  }
}

TEST(FormatFloat, ExactTiesGoToTheEvenDigit) {
  // 2^50 + 0.25 lies exactly halfway between ...624.2 and ...624.3.
  EXPECT_EQ(*format_float(1125899906842624.25), "1125899906842624.2");
  // .75 lies halfway between .7 and .8, and 8 is the even digit.
  EXPECT_EQ(*format_float(1125899906842624.75), "1125899906842624.8");
  EXPECT_EQ(*format_float(-1125899906842624.25), "-1125899906842624.2");
  // Reading has already rounded this literal to 2^53, so the text written ends in 2.
  EXPECT_EQ(*format_float(*parse_float("9007199254740993", kTargetFloat64)), "9007199254740992");
}

TEST(FormatFloat, TieRuleAgreesWithTheFullExpansion) {
  // Values with short binary fractions are where exact ties live; compare the digits with the
  // rule worked out on the whole decimal expansion.
  std::mt19937_64 random(20240611);
  // Mantissas from 2^52 to 2^53 - 1 use the full 53 bits, and the shift leaves at most six binary
  // places after the point.
  std::uniform_int_distribution<std::uint64_t> mantissa(std::uint64_t{1} << 52,
                                                        (std::uint64_t{1} << 53) - 1);
  std::uniform_int_distribution<int> shift(-6, 3);
  int ties = 0;
  for (int draw = 0; draw < 20000; ++draw) {
    const double value = std::ldexp(static_cast<double>(mantissa(random)), shift(random));
    const ReferenceDigits reference = reference_digits(value);
    ties += reference.was_tie;
    const auto formatted = format_float(value);
    ASSERT_TRUE(formatted.has_value());
    ASSERT_EQ(significant_digits(*formatted), reference.digits) << *formatted;
  }
  // Makes sure that ties really came up, as the comparison would say little about the rule without
  // them.
  EXPECT_GT(ties, 100);
}

TEST(FormatFloat, RefusesNonFiniteValues) {
  EXPECT_EQ(format_float(std::numeric_limits<double>::quiet_NaN()).error().display(),
            "unsupported value: NaN");
  // The sign of a NaN is not shown, unlike that of an infinity.
  EXPECT_EQ(format_float(-std::numeric_limits<double>::quiet_NaN()).error().display(),
            "unsupported value: NaN");
  EXPECT_EQ(format_float(std::numeric_limits<double>::infinity()).error().display(),
            "unsupported value: inf");
  EXPECT_EQ(format_float(-std::numeric_limits<double>::infinity()).error().display(),
            "unsupported value: -inf");
  // A refused value must leave the output as it was, so the "[" stands alone until 2.5 is added.
  std::string out = "[";
  EXPECT_FALSE(append_float(out, std::numeric_limits<double>::infinity()).has_value());
  EXPECT_EQ(out, "[");
  ASSERT_TRUE(append_float(out, 2.5).has_value());
  EXPECT_EQ(out, "[2.5");
}

// The fixed seed repeats the same generator sequence on every run.
TEST(FormatFloat, RoundTripsAndLaysOutAMillionRandomValues) { check_round_trips(1'000'000, 7); }

TEST(SplitExp, SplitsDigitsAndExponent) {
  EXPECT_EQ(split_exp("1.2345e6"), std::make_pair(std::string("12345"), 6));
  EXPECT_EQ(split_exp("1.2345e+06"), std::make_pair(std::string("12345"), 6));
  EXPECT_EQ(split_exp("5e-324"), std::make_pair(std::string("5"), -324));
  EXPECT_EQ(split_exp("9.5e0"), std::make_pair(std::string("95"), 0));
  // The 1100 zeros must all be kept: reference_digits looks at single positions of such an
  // expansion and would go wrong if trailing zeros were dropped.
  const std::string long_text = "1." + std::string(1100, '0') + "e-7";
  EXPECT_EQ(split_exp(long_text), std::make_pair("1" + std::string(1100, '0'), -7));
}

}  // namespace
}  // namespace tessel::gocompat::json
