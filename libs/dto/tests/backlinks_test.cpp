// Backlink answers: every kind with "kind" first and "project" last, and the three states of a
// task's project.
#include "tessel/dto/backlinks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dto_test_support.hpp"

namespace tessel::dto::content {
namespace {

using testing::page_json;

TEST(BacklinkAnswer, EveryKindWritesItsOwnKeysInOrder) {
  // The angle brackets check that page strings leave < and > as they are, where Go's default JSON
  // encoding would escape them.
  const SourceProjectDto project{"p1", "Launch <v2>"};
  // The three tasks cover the states of a task's project: none has neither id nor name, known has
  // both, and unknown keeps the id "gone" without a name.
  const std::vector<BacklinkDto> backlinks = {
      {BacklinkDto::Page{"w1", "Home", project}},
      {BacklinkDto::Meeting{"m1", "Sync", project}},
      {BacklinkDto::Topic{"t1", "Pricing", project}},
      {BacklinkDto::Thread{"th1", "Plans", "t1", "Pricing", project}},
      {BacklinkDto::Task{"k1", "Write notes", {TaskProjectDto::None{}}}},
      {BacklinkDto::Task{"k2", "Ship", {TaskProjectDto::Known{"p1", "Launch"}}}},
      {BacklinkDto::Task{"k3", "Old", {TaskProjectDto::Unknown{"gone"}}}},
      {BacklinkDto::Standup{"2024-05-06", project}},
      {BacklinkDto::Home{project}},
  };
  // Shared tail of the kinds that carry the project directly. The task entries do not use it,
  // since their project object begins with "state".
  const std::string source = R"("project":{"id":"p1","name":"Launch <v2>"})";
  // The comparison is on the exact text, so a changed key order fails just as a changed value
  // does. The thread's own id is under "threadId", next to "topicId".
  EXPECT_EQ(
      page_json(backlinks),
      "["
      R"({"kind":"page","id":"w1","title":"Home",)" +
          source + "}," + R"({"kind":"meeting","id":"m1","title":"Sync",)" + source + "}," +
          R"({"kind":"topic","id":"t1","name":"Pricing",)" + source + "}," +
          R"({"kind":"thread","threadId":"th1","name":"Plans","topicId":"t1",)"
          R"("topicName":"Pricing",)" +
          source + "}," +
          R"({"kind":"task","id":"k1","title":"Write notes","project":{"state":"none"}},)"
          R"({"kind":"task","id":"k2","title":"Ship",)"
          R"("project":{"state":"known","id":"p1","name":"Launch"}},)"
          R"({"kind":"task","id":"k3","title":"Old","project":{"state":"unknown","id":"gone"}},)"
          R"({"kind":"standup","day":"2024-05-06",)" +
          source + "}," + R"({"kind":"home",)" + source + "}]");
  // An empty list is written as brackets and not as null.
  EXPECT_EQ(page_json(std::vector<BacklinkDto>()), "[]");
}

}  // namespace
}  // namespace tessel::dto::content
