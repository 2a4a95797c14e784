/*
 * Tests from_channel_json for content and for depth. One test compares the compact text of the
 * result; the other nests ten thousand arrays, then objects, and converts them on a small stack,
 * where one call per level could run out of room.
 */
#include "tessel/channel/any.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tessel/gocompat/json/scan.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::channel {
namespace {

using gocompat::json::GoAny;
using gocompat::json::to_vec_compact;

TEST(GoAnyChannel, ConvertsFromThePagesValues) {
  // 2^53 + 1 has no double of its own and becomes 9007199254740992. "M" moves to the front because
  // upper-case bytes sort before lower-case ones.
  const auto parsed = nlohmann::json::parse(
      R"({"z":9007199254740993,"a":[-3,1.5,true,null,"t"],"M":{"y":1,"x":2}})");
  EXPECT_EQ(to_vec_compact(from_channel_json(parsed)).value(),
            R"({"M":{"x":2,"y":1},"a":[-3,1.5,true,null,"t"],"z":9007199254740992})");
}

TEST(GoAnyChannel, TenThousandLevelsConvertOnASmallStack) {
  // The page's JSON holds at most as many levels as the data files.
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{R"({"a":)", "}"}}) {
    std::string text;
    for (int level = 0; level < 10000; ++level) text += open;
    text += "null";
    for (int level = 0; level < 10000; ++level) text += close;
    const nlohmann::json channel = nlohmann::json::parse(text);
    test_support::run_on_small_stack([&text, &channel] {
      // The codec's own reading of the same text serves as the expected value.
      const auto tree = gocompat::json::scan(text);
      ASSERT_TRUE(tree.has_value());
      const GoAny value = gocompat::json::any_from_raw(tree->root()).value();
      EXPECT_TRUE(from_channel_json(channel) == value);
      // Both values are released here on the small stack.
    });
  }
}

}  // namespace
}  // namespace tessel::channel
