/*
 * Exercises the status and task group services on the fixture's workspace, checking both the
 * records they return and the tasks they touch. The fixture's task helpers work on that same
 * workspace, so a delete made through one service can be read back from a stored task. Errors are
 * compared by their display text, which makes the wording part of what is tested.
 */
#include <gtest/gtest.h>

#include "support/task_fixture.hpp"
#include "tessel/service/statuses.hpp"
#include "tessel/service/task_groups.hpp"

namespace tessel::service {
namespace {

using testing::at;
using testing::error_text;
using testing::TaskServiceTest;

TEST_F(TaskServiceTest, StatusesAreTrimmedAndDeletedFromEveryTask) {
  StatusService statuses(workspace.services);
  // U+3000 is the ideographic space, so the trim has to know Unicode white space and not just
  // ASCII.
  EXPECT_EQ(error_text(statuses.create(" \u3000")), "name cannot be empty");
  const domain::Status doing = statuses.create("  Doing ").value();
  EXPECT_EQ(doing.name, "Doing");
  ASSERT_TRUE(statuses.create("Blocked"));
  ASSERT_TRUE(statuses.rename(doing.id, " In progress "));
  EXPECT_EQ(error_text(statuses.rename(doing.id, "")), "name cannot be empty");
  EXPECT_EQ(error_text(statuses.rename("missing", "x")), "not found");
  const auto listed = statuses.list().value();
  ASSERT_EQ(listed.size(), 2u);
  // Doing was created first, yet Blocked leads: the list goes by name, and the renamed status now
  // sorts under I.
  EXPECT_EQ(listed[0].name, "Blocked");
  EXPECT_EQ(listed[1].name, "In progress");

  const domain::Task task = create("p1");
  ASSERT_TRUE(service().set_status(task.id, doing.id));
  ASSERT_TRUE(statuses.delete_(doing.id));
  // The delete has to reach into the task, or the task would keep pointing at a status that is
  // gone.
  EXPECT_EQ(stored(task.id).status_id, std::nullopt);
  EXPECT_EQ(error_text(statuses.delete_(doing.id)), "not found");
}

TEST_F(TaskServiceTest, GroupsNeedANameAndAProject) {
  TaskGroupService groups(workspace.services);
  EXPECT_EQ(error_text(groups.create("", " ")), "name cannot be empty");
  EXPECT_EQ(error_text(groups.create("", "Backlog")), "a group needs a project");
  // The project id is not looked up: one that names no project is accepted and stored as given.
  const domain::TaskGroup backlog = groups.create("no such project", " Backlog ").value();
  EXPECT_EQ(backlog.name, "Backlog");
  EXPECT_EQ(backlog.project_id, "no such project");
  ASSERT_TRUE(groups.rename(backlog.id, " Later"));
  EXPECT_EQ(groups.list("no such project").value().at(0).name, "Later");
  EXPECT_EQ(groups.list_all().value().size(), 1u);
}

TEST_F(TaskServiceTest, DeletingAProjectsGroupsClearsThemFromTheTasks) {
  TaskGroupService groups(workspace.services);
  const domain::TaskGroup a = groups.create("p1", "A").value();
  const domain::TaskGroup b = groups.create("p1", "B").value();
  const domain::TaskGroup other = groups.create("p2", "Other").value();
  const domain::Task in_a = create("p1");
  const domain::Task in_b = create("p1");
  ASSERT_TRUE(service().set_group(in_a.id, a.id));
  ASSERT_TRUE(service().set_group(in_b.id, b.id));

  ASSERT_TRUE(groups.delete_by_project("p1"));
  // The group of p2 must survive, so the delete has to filter by project rather than empty the
  // store.
  EXPECT_EQ(groups.list_all().value(), std::vector<domain::TaskGroup>{other});
  EXPECT_EQ(stored(in_a.id).group_id, std::nullopt);
  EXPECT_EQ(stored(in_b.id).group_id, std::nullopt);
  EXPECT_EQ(error_text(groups.delete_(a.id)), "not found");
}

}  // namespace
}  // namespace tessel::service
