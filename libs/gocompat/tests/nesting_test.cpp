#include "tessel/gocompat/json/nesting.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json {
namespace {

struct Case {
  std::string_view text;
  std::size_t depth;
};

TEST(NestingTest, CountsTheContainersOpenAtOnceOutsideStrings) {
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
    if (const GoAny::Object* members = value->as_object()) {
      EXPECT_EQ(nesting_depth(*members), row.depth) << row.text;
    }
  }
}

TEST(NestingTest, MeetsTheScannerAtItsLimit) {
  const auto arrays = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_EQ(nesting_depth(arrays(kMaxNesting)), kMaxNesting);
  EXPECT_TRUE(scan(arrays(kMaxNesting)).has_value());
  EXPECT_EQ(nesting_depth(arrays(kMaxNesting + 1)), kMaxNesting + 1);
  EXPECT_EQ(scan(arrays(kMaxNesting + 1)).error(), Error::too_deep());
}

}  // namespace
}  // namespace tessel::gocompat::json
