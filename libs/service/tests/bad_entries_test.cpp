// A reminder file that cannot be read stops neither a task's move to another project nor a
// project's delete half-way: the readable reminders move or go with them, and the unreadable one
// stays where it is, named on standard error.
#include <gtest/gtest.h>

#include <cerrno>

#include "support/workspace.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {
namespace {

TEST(BadEntriesTest, AnUnreadableReminderStopsNeitherATaskMoveNorAProjectDelete) {
  file::testing::FaultyFileSystem faulty;
  testing::Workspace workspace(faulty);
  const store::Repositories& repositories = *workspace.repositories;
  for (const char* id : {"p1", "p2"}) {
    domain::Project project;
    project.id = id;
    ASSERT_TRUE(repositories.projects().create(std::move(project)));
  }
  const domain::Task task = TaskService(workspace.services).create("p1", "Write", false).value();
  ASSERT_TRUE(repositories.task_groups().create({.id = "g1", .project_id = "p1", .name = "Group"}));
  for (const char* id : {"r1", "r2"}) {
    domain::Reminder reminder;
    reminder.id = id;
    reminder.project_id = "p1";
    reminder.context_id = task.id;
    ASSERT_TRUE(repositories.reminders().create(std::move(reminder)));
  }
  faulty.inject({.step = file::testing::Step::kReadFile,
                 .code = EACCES,
                 .path = workspace.folder / "reminders/r2.json",
                 .every = true});

  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(TaskService(workspace.services).set_project(task.id, "p2"));
  EXPECT_EQ(repositories.reminders().get_by_id("r1").value().project_id, "p2");
  ASSERT_TRUE(ProjectService(workspace.services).delete_("p1"));
  const std::string named = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(repositories.task_groups().list_all().value().size(), 0u);
  EXPECT_EQ(repositories.projects().list().value().size(), 1u);
  EXPECT_NE(named.find(workspace.folder / "reminders/r2.json: Permission denied (os error 13)"),
            std::string::npos)
      << named;
}

}  // namespace
}  // namespace tessel::service
