// The task-group and custom-status commands end to end through the dispatcher against a real
// temporary data folder with a fixed clock and sequential ids.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/workspace_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::nth_id;
using testing::rejected;
using testing::resolved;

class GroupAndStatusCommands : public testing::WorkspaceCommands {
 protected:
  // Tasks draw their ids from the same sequence as groups and statuses, so the order of creation
  // decides which nth_id a record has.
  std::string create_task(std::string_view project) {
    return json::parse(
        ok("create_task",
           json{{"projectId", project}, {"title", "t"}, {"startNow", false}}.dump()))["id"];
  }
};

TEST_F(GroupAndStatusCommands, GroupsAreCreatedTrimmedListedByNameAndRenamed) {
  EXPECT_EQ(call("list_all_task_groups", "{}"), resolved("[]"));
  // The project id is not looked up when a group is created, and the name loses its outer spaces
  // before it is answered and stored.
  EXPECT_EQ(
      call("create_task_group", R"({"projectId": "no-such-project", "name": "  Later  "})"),
      resolved(R"({"id":")" + nth_id(1) + R"(","projectId":"no-such-project","name":"Later"})"));
  // The stored file is indented by two spaces and has no newline at its end, while the answer is
  // compact.
  EXPECT_EQ(read_data("task_groups/" + nth_id(1) + ".json"),
            "{\n  \"id\": \"" + nth_id(1) +
                "\",\n  \"projectId\": \"no-such-project\",\n  \"name\": \"Later\"\n}");
  // These three take ids 2, 3 and 4. Listing sorts by name and leaves equal names in id order, so
  // the expected sequence is 3, 4, 2.
  ok("create_task_group", R"({"projectId": "p1", "name": "b"})");
  ok("create_task_group", R"({"projectId": "p1", "name": "a"})");
  ok("create_task_group", R"({"projectId": "p1", "name": "a"})");
  EXPECT_EQ(call("list_task_groups", R"({"projectId": "p1"})"),
            resolved(R"([{"id":")" + nth_id(3) + R"(","projectId":"p1","name":"a"},{"id":")" +
                     nth_id(4) + R"(","projectId":"p1","name":"a"},{"id":")" + nth_id(2) +
                     R"(","projectId":"p1","name":"b"}])"));
  // Project ids are matched exactly, case included, and an empty one does not stand for all
  // projects.
  EXPECT_EQ(call("list_task_groups", R"({"projectId": ""})"), resolved("[]"));
  EXPECT_EQ(call("list_task_groups", R"({"projectId": "P1"})"), resolved("[]"));
  EXPECT_EQ(json::parse(ok("list_all_task_groups", "{}")).size(), 4u);

  // Both arguments are bad here, and the answer shows that the name is checked before the project.
  EXPECT_EQ(call("create_task_group", R"({"projectId": "", "name": "   "})"),
            rejected("name cannot be empty"));
  EXPECT_EQ(call("create_task_group", R"({"projectId": "", "name": "x"})"),
            rejected("a group needs a project"));
  // The name is also checked before the group is looked up, so an unknown id with an empty name is
  // answered with the complaint about the name.
  EXPECT_EQ(call("rename_task_group", R"({"id": "nobody", "name": ""})"),
            rejected("name cannot be empty"));
  EXPECT_EQ(call("rename_task_group", R"({"id": "nobody", "name": "x"})"), rejected("not found"));
  EXPECT_EQ(call("rename_task_group", json{{"id", nth_id(2)}, {"name", " c "}}.dump()),
            resolved("null"));
  // The searched text ends with the closing bracket of the array, so it also proves that "c" still
  // sorts after both groups named "a".
  EXPECT_NE(call("list_task_groups", R"({"projectId": "p1"})")
                .text.find(R"({"id":")" + nth_id(2) + R"(","projectId":"p1","name":"c"}])"),
            std::string::npos);
}

TEST_F(GroupAndStatusCommands, DeletingAGroupClearsItFromItsTasksOnly) {
  const std::string group =
      json::parse(ok("create_task_group", R"({"projectId": "p1", "name": "g"})"))["id"];
  const std::string other =
      json::parse(ok("create_task_group", R"({"projectId": "p1", "name": "h"})"))["id"];
  const std::string first = create_task("p1");
  const std::string second = create_task("p1");
  const std::string third = create_task("p1");
  ok("set_task_group", json{{"id", first}, {"groupId", group}}.dump());
  ok("set_task_group", json{{"id", second}, {"groupId", group}}.dump());
  ok("set_task_group", json{{"id", third}, {"groupId", other}}.dump());
  // The bytes are taken before the clock moves, so that any later rewrite of this task with a new
  // time would show.
  const std::string untouched = read_data("tasks/" + third + ".json");

  set_clock("2024-05-03T07:00:00Z");
  EXPECT_EQ(call("delete_task_group", R"({"id": "nobody"})"), rejected("not found"));
  EXPECT_EQ(call("delete_task_group", json{{"id", group}}.dump()), resolved("null"));
  EXPECT_EQ(read_data("task_groups/" + group + ".json"), "<missing>");
  // Clearing the group removes the key from the file and stamps the task with the moved clock's
  // time.
  for (const std::string& id : {first, second}) {
    const std::string stored = read_data("tasks/" + id + ".json");
    EXPECT_EQ(stored.find("groupId"), std::string::npos);
    EXPECT_NE(stored.find(R"("updatedAt": "2024-05-03T07:00:00Z")"), std::string::npos);
  }
  EXPECT_EQ(read_data("tasks/" + third + ".json"), untouched);
  // A second deletion finds nothing, since the first one removed the record.
  EXPECT_EQ(call("delete_task_group", json{{"id", group}}.dump()), rejected("not found"));
}

TEST_F(GroupAndStatusCommands, StatusesMayShareANameAndDeletingOneClearsItsTasks) {
  EXPECT_EQ(call("list_statuses", "{}"), resolved("[]"));
  EXPECT_EQ(call("create_status", R"({"name": " Review "})"),
            resolved(R"({"id":")" + nth_id(1) + R"(","name":"Review"})"));
  ok("create_status", R"({"name": "Review"})");
  ok("create_status", R"({"name": "Blocked"})");
  // The ids were given in the order Review, Review, Blocked. Sorting by name puts 3 first, and the
  // two equal names follow as 1 and 2.
  EXPECT_EQ(call("list_statuses", "{}"),
            resolved(R"([{"id":")" + nth_id(3) + R"(","name":"Blocked"},{"id":")" + nth_id(1) +
                     R"(","name":"Review"},{"id":")" + nth_id(2) + R"(","name":"Review"}])"));

  // The raw string passes a JSON escape for a tab, which is trimmed away like spaces and leaves an
  // empty name.
  EXPECT_EQ(call("create_status", R"({"name": "\t"})"), rejected("name cannot be empty"));
  EXPECT_EQ(call("rename_status", R"({"id": "nobody", "name": " "})"),
            rejected("name cannot be empty"));
  EXPECT_EQ(call("rename_status", R"({"id": "nobody", "name": "x"})"), rejected("not found"));
  EXPECT_EQ(call("rename_status", json{{"id", nth_id(3)}, {"name", "Stuck"}}.dump()),
            resolved("null"));
  EXPECT_NE(call("list_statuses", "{}").text.find("Stuck"), std::string::npos);

  const std::string task = create_task("p1");
  ok("set_task_status", json{{"id", task}, {"statusId", nth_id(1)}}.dump());
  EXPECT_EQ(call("delete_status", R"({"id": "nobody"})"), rejected("not found"));
  EXPECT_EQ(call("delete_status", json{{"id", nth_id(1)}}.dump()), resolved("null"));
  // The task had only the deleted status, so its file must no longer hold the key at all.
  EXPECT_EQ(read_data("tasks/" + task + ".json").find("statusId"), std::string::npos);
  // Three statuses less one leaves two: the other one named Review survives, because deletion goes
  // by id and not by name.
  EXPECT_EQ(json::parse(ok("list_statuses", "{}")).size(), 2u);
}

}  // namespace
}  // namespace tessel
