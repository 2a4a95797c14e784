/*
 * Checks two measures of JSON, nesting_depth and indented_size, each on a text and on the value
 * parsed from it. Depth is compared with known numbers and with the scanner's limit; size is
 * compared with what indent really writes. Values come from scan followed by any_from_raw.
 */
#include "tessel/gocompat/json/nesting.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tessel/gocompat/json/indent.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json {
namespace {

// A JSON text and the largest number of containers open at once in it; a scalar has depth 0.
struct Case {
  std::string_view text;
  std::size_t depth;
};

TEST(NestingTest, CountsTheContainersOpenAtOnceOutsideStrings) {
  // In the row with the escaped quote, brackets inside strings do not count: the outer array, the
  // inner array and the object give 3.
  for (const Case& row : {
           Case{"1", 0},
           Case{R"("[{")", 0},
           Case{"[]", 1},
           Case{"{}", 1},
           Case{"[[], [[]], []]", 3},
           Case{R"({"a": [1, {"b": {}}], "c": []})", 4},
           Case{R"(["]\"[[", "\\", [{}]])", 3},
           Case{R"({"[": {"{": "}}}"}})", 2},
       }) {
    EXPECT_EQ(nesting_depth(row.text), row.depth) << row.text;
    const auto tree = scan(row.text);
    ASSERT_TRUE(tree.has_value()) << row.text;
    const auto value = any_from_raw(tree->root());
    ASSERT_TRUE(value.has_value()) << row.text;
    EXPECT_EQ(nesting_depth(*value), row.depth) << row.text;
    // The overload for an object's members counts the object itself, so it must give the same
    // depth as the whole value.
    if (const GoAny::Object* members = value->as_object()) {
      EXPECT_EQ(nesting_depth(*members), row.depth) << row.text;
    }
  }
}

TEST(NestingTest, MeetsTheScannerAtItsLimit) {
  const auto arrays = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // The limit itself is accepted and one more level is refused, while the measure goes on counting
  // past the limit.
  EXPECT_EQ(nesting_depth(arrays(kMaxNesting)), kMaxNesting);
  EXPECT_TRUE(scan(arrays(kMaxNesting)).has_value());
  EXPECT_EQ(nesting_depth(arrays(kMaxNesting + 1)), kMaxNesting + 1);
  EXPECT_EQ(scan(arrays(kMaxNesting + 1)).error(), Error::too_deep());
}

// The measure of a value's laid-out size is never below what the writer lays out, and stays near
// it, so a bound on it refuses what is large and nothing much smaller.
TEST(NestingTest, IndentedSizeIsAtLeastTheLaidOutSizeAndNearIt) {
  for (const std::string_view text : {
           std::string_view(R"({"a":1})"),
           std::string_view(R"({"deep":[[[[[0,0,0,0,0,0,0,0]]]]]})"),
           std::string_view(
               R"({"nodes":[{"type":"p","children":[{"text":"a \"quoted\" word"}]}]})"),
           std::string_view(R"({"a":[],"b":{},"c":["x","y"],"d":{"e":{"f":true}}})"),
       }) {
    const std::size_t laid_out = indent(text).size();
    EXPECT_GE(indented_size(text), laid_out) << text;
    EXPECT_LE(indented_size(text), laid_out * 3 / 2) << text;
    const auto tree = scan(text);
    ASSERT_TRUE(tree.has_value()) << text;
    const auto value = any_from_raw(tree->root());
    ASSERT_TRUE(value.has_value() && value->as_object() != nullptr) << text;
    EXPECT_GE(indented_size(*value->as_object()), laid_out) << text;
    // The bound for a parsed value is looser than the one for its text, 4 times against 1.5.
    EXPECT_LE(indented_size(*value->as_object()), laid_out * 4) << text;
  }
  // Width deep down is what multiplies: each of a thousand zeros 100 levels in takes a line of
  // 200 spaces.
  const std::string deep = std::string(100, '[') + "0" + std::string(100, ']');
  std::string wide = std::string(100, '[') + "0";
  for (int i = 0; i < 999; ++i) wide += ",0";
  wide += std::string(100, ']');
  // The wide text has 1 + 999 zeros, so their indentation alone is 1000 * 200 = 200,000 bytes. The
  // deep text has a single zero and lays out to 20,401 bytes: 20,000 spaces, 201 signs and 200
  // line breaks.
  EXPECT_GE(indented_size(wide), indent(wide).size());
  EXPECT_GT(indented_size(wide), 200'000u);
  EXPECT_LT(indented_size(deep), 25'000u);
}

}  // namespace
}  // namespace tessel::gocompat::json
