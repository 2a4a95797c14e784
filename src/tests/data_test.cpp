// The data commands through the dispatcher against a real data folder: the demonstration projects
// seeded into an empty folder; a purge removes projects and tasks, keeps every other record and
// file, and reports a failure, never swallows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_fixture.hpp"

namespace tessel {
namespace {

using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;
using testing::write_file;

class DataCommands : public testing::CommandFixture {};

TEST_F(DataCommands, SeedWritesTheTwoDemonstrationProjectsIntoAnEmptyFolder) {
  EXPECT_EQ(call("seed_demo_data"), resolved("null"));
  const testing::Answer projects = call("list_projects");
  ASSERT_TRUE(projects.resolved) << projects.text;
  EXPECT_NE(projects.text.find(R"("id":"demo-proj-korvanel-mobile")"), std::string::npos);
  EXPECT_NE(projects.text.find(R"("id":"demo-proj-korvanel-marketing")"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(data("tasks/demo-task-oauth.json")));
  EXPECT_NE(call("list_actors", R"({"projectId": "demo-proj-korvanel-mobile"})").text, "[]");
  // A second run rewrites the same records.
  EXPECT_EQ(call("seed_demo_data"), resolved("null"));
  // The whole answer is compared with the first one, so a second seeding that added a project
  // twice or gave one a new id would fail here.
  EXPECT_EQ(call("list_projects"), projects);
}

TEST_F(DataCommands, PurgeRemovesProjectsAndTasksAndKeepsEverythingElse) {
  // A purge with nothing to remove is a success, not an error.
  EXPECT_EQ(call("purge_all_data"), resolved("null"));

  ASSERT_TRUE(call("create_project", R"({"name": "One"})").resolved);
  // The project took the first sequential id, so the actor is filed under it by that id.
  ASSERT_TRUE(call("create_actor",
                   R"({"projectId": ")" + sequential_id(1) + R"(", "name": "Ada", "lastName": ""})")
                  .resolved);
  write_file(data("tasks/t1.json"), R"({"id": "t1"})");
  write_file(data("tasks/.keep"), "hidden");
  const std::string kept[] = {data("reminders/r1.json"), data("statuses/s1.json"),
                              data("task_groups/g1.json"), data("_backup/old.zip"),
                              data("settings.json")};
  // Each kept file holds the same two bytes, read back after the purge to show that it was neither
  // removed nor rewritten.
  for (const std::string& file : kept) write_file(file, "{}");

  EXPECT_EQ(call("purge_all_data"), resolved("null"));
  EXPECT_EQ(call("list_projects"), resolved("[]"));
  // The check is on the project's folder itself, so whatever was stored below it must be gone as
  // well.
  EXPECT_FALSE(std::filesystem::exists(data(sequential_id(1))));
  EXPECT_EQ(read_file(data("tasks/t1.json")), "<missing>");
  // Only the task record leaves the tasks folder; a hidden file beside it stays with its text.
  EXPECT_EQ(read_file(data("tasks/.keep")), "hidden");
  for (const std::string& file : kept) EXPECT_EQ(read_file(file), "{}") << file;
}

TEST_F(DataCommands, PurgeReportsATaskFolderItCannotListAndLeavesTheProjects) {
  ASSERT_TRUE(call("create_project", R"({"name": "One"})").resolved);
  std::filesystem::remove_all(data("tasks"));
  // A plain file where the folder should be makes the listing fail with "Not a directory" whatever
  // rights the user running the test has.
  write_file(data("tasks"), "not a folder");
  EXPECT_EQ(call("purge_all_data"), rejected(data("tasks") + ": Not a directory (os error 20)"));
  // The failure has to stop the purge before any project is touched, so the order matters: tasks
  // first, then projects.
  EXPECT_TRUE(std::filesystem::exists(data(sequential_id(1) + "/project.json")));
}

}  // namespace
}  // namespace tessel
