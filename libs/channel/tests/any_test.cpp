#include "tessel/channel/any.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tessel/gocompat/json/ser.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::channel {
namespace {

using gocompat::json::GoAny;
using gocompat::json::to_vec_compact;

GoAny deep_value(int depth, GoAny::Kind kind) {
  GoAny root = kind == GoAny::Kind::Array ? GoAny::array() : GoAny::object();
  GoAny* innermost = &root;
  for (int level = 1; level < depth; ++level) {
    if (kind == GoAny::Kind::Array) {
      innermost = &innermost->as_array()->emplace_back(GoAny::array());
    } else {
      innermost = &innermost->as_object()->emplace("a", GoAny::object()).first->second;
    }
  }
  return root;
}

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
  for (const GoAny::Kind kind : {GoAny::Kind::Array, GoAny::Kind::Object}) {
    test_support::run_on_small_stack([kind] {
      const GoAny value = deep_value(10000, kind);
      const nlohmann::json channel = to_channel_json(value);
      EXPECT_TRUE(from_channel_json(channel) == value);
      // Every value, the channel's included, is released here on the small stack.
    });
  }
}

}  // namespace
}  // namespace tessel::channel
