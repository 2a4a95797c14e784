// What the commands make of files they must not trust and content they must not store: a record
// file far larger than any record, an entry named like a record that is no file, an attachment's
// content over its limit, and content nested deeper than a record file can hold and still be
// read back. None of them may bring the process down or leave a file that no listing can read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;
using testing::write_file;

// Returns a JSON object nested `depth` deep, its own braces counted.
std::string nested_object(std::size_t depth) {
  return R"({"deep": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

class RecordLimitCommands : public testing::ContentCommands {};

TEST_F(RecordLimitCommands, ContentTooDeepToReadBackIsRefusedAndEveryTaskStaysReadable) {
  const auto [task, group] = task_with_group();
  const std::string task_file = data("tasks/" + task + ".json");
  const std::string before = read_file(task_file);
  const std::string refusal = "content is nested too deeply: at most 128 levels can be stored";

  // 9,998 levels pass the command channel's own limit in both commands.
  EXPECT_EQ(call("update_node_content", R"({"contextId": ")" + task +
                                            R"(", "contextType": "task", "id": ")" + group +
                                            R"(", "content": )" + nested_object(9998) + "}"),
            rejected("invalid args `content` for command `update_node_content`: " + refusal));
  EXPECT_EQ(
      call("create_node", R"({"req": {"type": "urn:hd:node:task-content-group", "parentId": "", )"
                          R"("position": -1, "contextId": ")" +
                              task + R"(", "contextType": "task", "content": )" +
                              nested_object(9998) + "}}"),
      rejected("invalid args `req` for command `create_node`: " + refusal));
  EXPECT_EQ(read_file(task_file), before);
  EXPECT_EQ(call_value("list_tasks", json::object()).size(), 1u);
  EXPECT_TRUE(
      call("create_task", R"({"projectId": "p1", "title": "Next", "startNow": false})").resolved);
}

TEST_F(RecordLimitCommands, AFileFarLargerThanAnyRecordIsReportedAndNoPipeIsARecord) {
  ASSERT_TRUE(
      call("create_task", R"({"projectId": "p1", "title": "Write", "startNow": false})").resolved);
  ASSERT_EQ(::mkfifo(data("tasks/x.json").c_str(), 0600), 0);
  EXPECT_EQ(call_value("list_tasks", json::object()).size(), 1u);

  // Sparse: 8 TiB by its size, none of it on the disk.
  const std::string huge = data("tasks/huge.json");
  write_file(huge, "");
  ASSERT_EQ(::truncate(huge.c_str(), off_t{8} << 40), 0);
  EXPECT_EQ(call("list_tasks"), rejected(huge + ": File too large (os error 27)"));
}

TEST_F(RecordLimitCommands, AttachmentContentIsReadNoFurtherThanItsLimit) {
  ASSERT_TRUE(call("create_project", R"({"name": "Launch"})").resolved);
  const std::string project = sequential_id(1);
  ASSERT_TRUE(call("upload_attachment", R"({"projectId": ")" + project +
                                            R"(", "filename": "a.txt", "mimeType": "text/plain", )"
                                            R"("data": [97, 98, 99]})")
                  .resolved);
  const std::string content = data(project + "/attachments/" + sequential_id(2) + ".txt");
  ASSERT_EQ(::truncate(content.c_str(), off_t{8} << 40), 0);
  EXPECT_EQ(call("get_attachment_data_url",
                 json{{"id", sequential_id(2)}, {"projectId", project}}.dump()),
            rejected(content + ": File too large (os error 27)"));
}

}  // namespace
}  // namespace tessel
