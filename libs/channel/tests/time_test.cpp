/*
 * Tests how times are written to the channel, both directly through time_to_json and as members of
 * standard containers that the JSON library converts. Failures must give the same Error on both
 * routes.
 */
#include "tessel/channel/time.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tessel::channel {
namespace {

using time::GoTime;

TEST(ChannelTime, IsTheStoredTextAsAJsonString) {
  // The instant is 07:08:09 UTC; the offset of -19,800 seconds, five and a half hours, makes it
  // 01:38:09 local time.
  const GoTime time{1'714'979'289, 120'000'000, -19'800};
  EXPECT_EQ(time_to_json(time).value(), nlohmann::json("2024-05-06T01:38:09.12-05:30"));
  EXPECT_EQ(time_to_json(GoTime{}).value().dump(), R"("0001-01-01T00:00:00Z")");

  // Inside a transfer record, converted by the channel's JSON library itself.
  const std::map<std::string, std::vector<GoTime>> record{{"times", {time, GoTime{}}}};
  EXPECT_EQ(to_channel_value(record).value().dump(),
            R"({"times":["2024-05-06T01:38:09.12-05:30","0001-01-01T00:00:00Z"]})");
}

TEST(ChannelTime, ATimeWithoutStoredTextFailsTheWholeValueWithTheDataFilesText) {
  struct Case {
    GoTime time;
    std::string display;
  };
  // These are the first second of year 10000, the last second before year 0, and an offset of
  // exactly 24 hours.
  const Case cases[] = {
      {GoTime{253'402'300'800, 0, 0}, "time: year outside of range [0,9999]"},
      {GoTime{-62'167'219'201, 0, 0}, "time: year outside of range [0,9999]"},
      {GoTime{0, 0, 86'400}, "time: timezone hour outside of range [0,23]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_to_json(c.time).error().display(), c.display);
    // One bad time beside a good one must fail the whole record.
    const std::map<std::string, GoTime> record{{"fine", GoTime{}}, {"bad", c.time}};
    EXPECT_EQ(to_channel_value(record).error(), Error(c.display));
  }
}

}  // namespace
}  // namespace tessel::channel
