// One damaged task file, as a crash of another program or a hand edit leaves it: the strict
// listings of tasks (and every create, which places the new task after all others) fail naming
// the file until it is repaired or removed, but a command that made its change answers success,
// its clean-up of the tasks that can be read done.
#include <gtest/gtest.h>

#include <string>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::resolved;

class DamagedTaskFile : public testing::ContentCommands {
 protected:
  DamagedTaskFile() { make_project("proj"); }

  std::string create_task(std::string_view title) {
    const json task =
        call_value("create_task", {{"projectId", "proj"}, {"title", title}, {"startNow", false}});
    return task.is_object() ? task.value("id", "") : "";
  }
  std::string id_of(std::string_view command, const json& arguments) {
    const json made = call_value(command, arguments);
    return made.is_object() ? made.value("id", "") : "";
  }
  json stored_task(const std::string& id) const {
    return json::parse(testing::read_file(data("tasks/" + id + ".json")));
  }
};

TEST_F(DamagedTaskFile, ACommandThatMadeItsChangeAnswersSuccess) {
  const std::string blocker = create_task("Blocker");
  const std::string blocked = create_task("Blocked");
  const std::string group = id_of("create_task_group", {{"projectId", "proj"}, {"name", "Later"}});
  const std::string status = id_of("create_status", {{"name", "Waiting"}});
  const std::string deadline = id_of(
      "create_deadline",
      {{"projectId", "proj"}, {"name", "Launch"}, {"dateIso", "2024-06-01"}, {"description", ""}});
  for (const auto& [command, arguments] : std::vector<std::pair<std::string, json>>{
           {"add_task_dependency", {{"id", blocked}, {"blockerId", blocker}}},
           {"set_task_group", {{"id", blocked}, {"groupId", group}}},
           {"set_task_status", {{"id", blocked}, {"statusId", status}}},
           {"set_task_deadline", {{"id", blocked}, {"deadlineId", deadline}}}}) {
    ASSERT_EQ(call(command, arguments.dump()), resolved("null")) << command;
  }
  const std::string damaged = data("tasks/damaged.json");
  testing::write_file(damaged, "{\n");

  const auto names_the_file = [&](const testing::Answer& answer) {
    return !answer.resolved && answer.text.starts_with(damaged + ": ");
  };
  EXPECT_TRUE(names_the_file(call("list_tasks"))) << call("list_tasks").text;
  EXPECT_TRUE(names_the_file(call("create_task", R"({"projectId": "proj", "title": "New",
                                                     "startNow": false})")));

  for (const auto& [command, id] :
       std::vector<std::pair<std::string, std::string>>{{"delete_task", blocker},
                                                        {"delete_task_group", group},
                                                        {"delete_status", status},
                                                        {"delete_deadline", deadline}}) {
    EXPECT_EQ(call(command, json{{"id", id}}.dump()), resolved("null")) << command;
  }
  const json left = stored_task(blocked);
  EXPECT_FALSE(left.contains("dependsOn")) << left.dump();
  EXPECT_FALSE(left.contains("groupId")) << left.dump();
  EXPECT_FALSE(left.contains("statusId")) << left.dump();
  EXPECT_FALSE(left.contains("deadlineId")) << left.dump();
  EXPECT_EQ(testing::read_file(data("tasks/" + blocker + ".json")), "<missing>");
  EXPECT_TRUE(names_the_file(call("list_tasks")));
}

}  // namespace
}  // namespace tessel
