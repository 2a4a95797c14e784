#include "tessel/channel/any.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
  const auto parsed = nlohmann::json::parse(
      R"({"z":9007199254740993,"a":[-3,1.5,true,null,"t"],"M":{"y":1,"x":2}})");
  const GoAny value = from_channel_json(parsed);
  EXPECT_EQ(to_vec_compact(value).value(),
            R"({"M":{"x":2,"y":1},"a":[-3,1.5,true,null,"t"],"z":9007199254740992})");
  EXPECT_EQ(parsed.get<GoAny>(), value);
}

TEST(GoAnyChannel, ConvertsToThePagesValues) {
  const GoAny value = GoAny::object({{"n", GoAny::number(std::nan(""))},
                                     {"a", GoAny::array({GoAny::number(1), GoAny::string("<")})}});
  EXPECT_EQ(to_channel_json(value).dump(), R"({"a":[1.0,"<"],"n":null})");
  const nlohmann::json converted = value;
  EXPECT_EQ(converted, to_channel_json(value));
  EXPECT_EQ(to_vec_compact(value).error().display(), "unsupported value: NaN");
}

TEST(GoAnyChannel, TenThousandLevelsConvertOnASmallStack) {
  // The page's JSON holds at most as many levels as the data files.
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{R"({"a":)", "}"}}) {
    std::string text;
    for (int level = 0; level < 10000; ++level) text += open;
    text += "null";
    for (int level = 0; level < 10000; ++level) text += close;
    test_support::run_on_small_stack([&text] {
      const auto tree = gocompat::json::scan(text);
      ASSERT_TRUE(tree.has_value());
      const GoAny value = gocompat::json::any_from_raw(tree->root()).value();
      const nlohmann::json channel = to_channel_json(value);
      EXPECT_TRUE(from_channel_json(channel) == value);
      // Every value, the channel's included, is released here on the small stack.
    });
  }
}

}  // namespace
}  // namespace tessel::channel
