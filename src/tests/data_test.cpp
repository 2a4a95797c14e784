// purge_all_data through the dispatcher against a real data folder: projects and tasks go, every
// other record and file stays, and a failure is reported, never swallowed.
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

TEST_F(DataCommands, PurgeRemovesProjectsAndTasksAndKeepsEverythingElse) {
  EXPECT_EQ(call("purge_all_data"), resolved("null"));

  ASSERT_TRUE(call("create_project", R"({"name": "One"})").resolved);
  ASSERT_TRUE(call("create_actor",
                   R"({"projectId": ")" + sequential_id(1) + R"(", "name": "Ada", "lastName": ""})")
                  .resolved);
  write_file(data("tasks/t1.json"), R"({"id": "t1"})");
  write_file(data("tasks/.keep"), "hidden");
  const std::string kept[] = {data("reminders/r1.json"), data("statuses/s1.json"),
                              data("task_groups/g1.json"), data("_backup/old.zip"),
                              data("settings.json")};
  for (const std::string& file : kept) write_file(file, "{}");

  EXPECT_EQ(call("purge_all_data"), resolved("null"));
  EXPECT_EQ(call("list_projects"), resolved("[]"));
  EXPECT_FALSE(std::filesystem::exists(data(sequential_id(1))));
  EXPECT_EQ(read_file(data("tasks/t1.json")), "<missing>");
  EXPECT_EQ(read_file(data("tasks/.keep")), "hidden");
  for (const std::string& file : kept) EXPECT_EQ(read_file(file), "{}") << file;
}

TEST_F(DataCommands, PurgeReportsATaskFolderItCannotListAndLeavesTheProjects) {
  ASSERT_TRUE(call("create_project", R"({"name": "One"})").resolved);
  std::filesystem::remove_all(data("tasks"));
  write_file(data("tasks"), "not a folder");
  EXPECT_EQ(call("purge_all_data"), rejected(data("tasks") + ": Not a directory (os error 20)"));
  EXPECT_TRUE(std::filesystem::exists(data(sequential_id(1) + "/project.json")));
}

}  // namespace
}  // namespace tessel
