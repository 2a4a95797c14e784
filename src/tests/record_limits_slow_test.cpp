// Content that passes every reader on its own but would nest its record deeper than the reader
// admits is refused before it is written, by the bound on how deep stored content may nest.
#include <gtest/gtest.h>

#include <string>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::rejected;
using testing::sequential_id;

class RecordLimitSlowCommands : public testing::ContentCommands {};

TEST_F(RecordLimitSlowCommands, RawContentTooDeepForItsRecordIsRefusedBeforeItIsWritten) {
  ASSERT_TRUE(call("create_project", R"({"name": "Launch"})").resolved);
  const std::string project = sequential_id(1);
  ASSERT_TRUE(call("create_topic",
                   json{{"projectId", project}, {"name", "Scope"}, {"description", ""}}.dump())
                  .resolved);
  const std::string topic = sequential_id(2);
  const std::string topic_file = data(project + "/topics/" + topic + ".json");
  const std::string before = read_file(topic_file);
  // The text passes the reader on its own; inside the topic it would be one level too deep.
  const std::string nodes = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_EQ(
      call("save_topic_description_nodes", json{{"topicId", topic}, {"nodesJson", nodes}}.dump()),
      rejected("content is nested too deeply: at most 128 levels can be stored"));
  EXPECT_EQ(read_file(topic_file), before);
  EXPECT_EQ(call_value("list_topics", {{"projectId", project}}).size(), 1u);
}

}  // namespace
}  // namespace tessel
