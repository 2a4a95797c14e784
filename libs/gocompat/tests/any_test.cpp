/*
 * Checks the dynamic JSON value GoAny through reading, writing, copying, moving and comparison.
 * Text passes through scan and any_from_raw to become a value, and to_vec_compact or to_vec_indent
 * turns it back into text, so most checks compare whole strings. Failures are compared by their
 * display text. The deep cases build value and text separately, without recursion, so that the
 * helpers themselves add no stack use to what is being measured.
 */
#include "tessel/gocompat/json/any.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tessel/gocompat/json/scan.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::gocompat::json {
namespace {

using test_support::run_on_small_stack;

constexpr int kDepth = 10000;  // the scanner's nesting limit

std::expected<GoAny, Error> read(std::string_view text) {
  auto tree = scan(text);
  if (!tree) return std::unexpected(tree.error());
  return any_from_raw(tree->root());
}

// Reads `text` and writes it back compact.
std::string round_trip(std::string_view text) {
  const auto value = read(text);
  // Errors come back as text, so a failed comparison in a test shows which stage broke and why.
  if (!value) return "read failed: " + value.error().display();
  const auto written = to_vec_compact(*value);
  if (!written) return "write failed: " + written.error().display();
  return *written;
}

// Builds an array (or an object with the key "a") nested `depth` levels deep, without recursion.
GoAny deep_value(int depth, GoAny::Kind kind) {
  GoAny root = kind == GoAny::Kind::Array ? GoAny::array() : GoAny::object();
  GoAny* innermost = &root;
  for (int level = 1; level < depth; ++level) {
    if (kind == GoAny::Kind::Array) {
      // The pointer stays valid because a container gets exactly one child and is not touched
      // again once the walk has moved into it.
      innermost = &innermost->as_array()->emplace_back(GoAny::array());
    } else {
      innermost = &innermost->as_object()->emplace("a", GoAny::object()).first->second;
    }
  }
  return root;
}

// The innermost container is written as an empty pair, so the loops run depth - 1 times: depth 3
// gives "[[[]]]" for arrays. The result must match the compact form of deep_value for the same
// arguments, so change the two together.
std::string deep_text(int depth, GoAny::Kind kind) {
  const std::string open = kind == GoAny::Kind::Array ? "[" : R"({"a":)";
  const std::string close = kind == GoAny::Kind::Array ? "]" : "}";
  std::string text;
  for (int level = 1; level < depth; ++level) text += open;
  text += kind == GoAny::Kind::Array ? "[]" : "{}";
  for (int level = 1; level < depth; ++level) text += close;
  return text;
}

struct RoundTripCase {
  std::string input;
  std::string written;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTripCase.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.input); }

class GoAnyRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(GoAnyRoundTrip, ReadsAndWritesAsTheEarlierGeneration) {
  EXPECT_EQ(round_trip(GetParam().input), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoAnyRoundTrip,
    testing::Values(
        RoundTripCase{"null", "null"}, RoundTripCase{"true", "true"},
        RoundTripCase{R"("x")", R"("x")"}, RoundTripCase{"5", "5"},
        RoundTripCase{R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
        RoundTripCase{R"({"a":1,"a":{"x":2}})", R"({"a":{"x":2}})"},
        RoundTripCase{R"({"a":{"x":[1]},"a":null})", R"({"a":null})"},
        RoundTripCase{R"({"\u0061":1})", R"({"a":1})"},
        RoundTripCase{R"({"A":1,"a":2})", R"({"A":1,"a":2})"},
        RoundTripCase{R"({"b":null,"B":[],"ab":{},"a":""})", R"({"B":[],"a":"","ab":{},"b":null})"},
        RoundTripCase{"[1, 2.5, -0, 1E2, 0.1]", "[1,2.5,-0,100,0.1]"},
        RoundTripCase{"12345678901234567890", "12345678901234567000"},
        RoundTripCase{R"(["\u003c&\u2028\u0001", "\/"])", R"(["\u003c\u0026\u2028\u0001","/"])"}));

TEST(GoAnyRead, RefusesNumbersBeyondFloat64) {
  // The last text holds two numbers that are too large, and the error must name the first one.
  for (const std::string text : {"1e999", R"({"a":[1,{"b":1e999}]})", "[1e999, 2e999]"}) {
    const auto value = read(text);
    ASSERT_FALSE(value.has_value()) << text;
    EXPECT_EQ(value.error().display(), "cannot read number 1e999 into float64") << text;
  }
}

TEST(GoAnyWrite, RefusesNonFiniteNumbers) {
  const std::vector<std::pair<double, std::string>> cases = {
      {std::nan(""), "unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "unsupported value: inf"},
      {-std::numeric_limits<double>::infinity(), "unsupported value: -inf"}};
  for (const auto& [number, message] : cases) {
    // The bad number sits inside an object and an array, after a valid 1, so the error has to come
    // out from a nested level when part of the value is already written.
    const GoAny value =
        GoAny::object({{"a", GoAny::array({GoAny::number(1), GoAny::number(number)})}});
    const auto written = to_vec_indent(value);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().display(), message);
  }
}

TEST(GoAnyWrite, IndentsAsPartOfARecord) {
  // The keys are given as z, k and must come out sorted, and the empty array must stay "[]" on one
  // line.
  const GoAny value = GoAny::object(
      {{"z", GoAny::array()}, {"k", GoAny::array({GoAny::boolean(true), GoAny::null()})}});
  EXPECT_EQ(to_vec_indent(value).value(),
            "{\n  \"k\": [\n    true,\n    null\n  ],\n  \"z\": []\n}");
}

TEST(GoAnyValue, CopiesDeeplyAndComparesByContent) {
  GoAny original = read(R"({"a":[1,{"b":"x"}],"c":null})").value();
  // The change below goes through an object inside an array inside an object, so a copy that
  // shared storage at one of these levels would alter the original as well.
  GoAny copy = original;
  EXPECT_EQ(copy, original);
  (*(*copy.as_object())["a"].as_array())[1].as_object()->at("b") = GoAny::string("y");
  EXPECT_NE(copy, original);
  EXPECT_EQ(round_trip(R"({"a":[1,{"b":"x"}],"c":null})"), to_vec_compact(original).value());
  // Numbers compare as doubles do: NaN differs from itself, and -0.0 equals 0.0 although the two
  // are distinct when written.
  EXPECT_NE(GoAny::number(std::nan("")), GoAny::number(std::nan("")));
  EXPECT_EQ(GoAny::number(-0.0), GoAny::number(0.0));
  EXPECT_NE(GoAny::null(), GoAny::boolean(false));
}

// Short strings lie inside the value and longer ones on the heap: each length about the boundary
// keeps its text through reading, copying, moving, assigning over another length and writing.
TEST(GoAnyValue, KeepsStringsOfEveryLengthThroughCopiesAndMoves) {
  for (const std::size_t length : {0, 1, 30, 31, 32, 33, 200}) {
    const std::string text(length, 'x');
    // The prefixes shift the lengths: "caf\xC3\xA9 " adds six bytes and the newline one, so length
    // 30 tests strings of 30, 36 and 31 bytes. The newline is two characters in the JSON but a
    // single byte once read.
    const std::string json = "[\"" + text + "\",\"caf\xC3\xA9 " + text + "\",\"\\n" + text + "\"]";
    GoAny value = read(json).value();
    // This refers into value, so it must not be used after the move below.
    const GoAny::Array& read_back = *value.as_array();
    EXPECT_EQ(read_back[0].as_string(), text);
    EXPECT_EQ(read_back[1].as_string(), "caf\xC3\xA9 " + text);
    EXPECT_EQ(read_back[2].as_string(), "\n" + text);

    GoAny copy = value;
    GoAny moved = std::move(value);
    EXPECT_EQ(copy, moved);
    // Assigning in both directions covers short over long and long over short, where the storage
    // has to change between inline and heap.
    for (const std::size_t other : {0, 31, 32, 200}) {
      GoAny assigned = GoAny::string(std::string(other, 'y'));
      assigned = (*copy.as_array())[0];
      EXPECT_EQ(assigned.as_string(), text);
      assigned = GoAny::string(std::string(other, 'y'));
      EXPECT_EQ(assigned.as_string(), std::string(other, 'y'));
    }
    EXPECT_EQ(to_vec_compact(moved).value(), json);
  }
}

TEST(GoAnyDeep, TenThousandLevelsWorkOnASmallStack) {
  for (const GoAny::Kind kind : {GoAny::Kind::Array, GoAny::Kind::Object}) {
    // The assertions that abort need a function returning void, and they leave only this lambda,
    // so the loop still goes on to the next kind.
    run_on_small_stack([kind] {
      const std::string text = deep_text(kDepth, kind);
      GoAny value = deep_value(kDepth, kind);

      const auto written = to_vec_compact(value);
      ASSERT_TRUE(written.has_value());
      // A plain truth check keeps a failure from printing the text, which is 20,000 bytes long for
      // arrays.
      EXPECT_TRUE(*written == text);

      const auto tree = scan(text);
      ASSERT_TRUE(tree.has_value());
      auto read_back = any_from_raw(tree->root());
      ASSERT_TRUE(read_back.has_value());
      EXPECT_TRUE(*read_back == value);

      GoAny copy = value;
      EXPECT_TRUE(copy == value);

      // Every value is released here on the small stack.
    });
  }
}

}  // namespace
}  // namespace tessel::gocompat::json
