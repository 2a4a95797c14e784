/*
 * Checks creating, editing, moving between projects, clearing references and deleting through the
 * task service. The tests act through `service()`, then read the task back from the store, or
 * compare its file's bytes where nothing may be written. The central rule is that a task's group
 * and deadline must belong to its project: the setters refuse others, and `set_project` drops what
 * no longer fits. An empty id clears a reference, and an empty project id means no project. Some
 * tests write through the repositories directly, to reach states that the setters refuse.
 */
#include "tessel/service/tasks/task_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/task_fixture.hpp"

namespace tessel::service {
namespace {

using testing::at;
using testing::error_text;
using testing::TaskServiceTest;

TEST_F(TaskServiceTest, CreateTrimsTheTitleAndStartsOnlyWhenAsked) {
  EXPECT_EQ(error_text(service().create("p1", " \t \n", true)), "title cannot be empty");
  // The title is checked before anything is written, so the refused task leaves no file.
  EXPECT_TRUE(std::filesystem::is_empty(workspace.folder / "tasks"));

  // The project id is stored as given; creating a task does not require that the project exists.
  const domain::Task plain = service().create("no such project", "  Write  ", false).value();
  EXPECT_EQ(plain.title, "Write");
  EXPECT_EQ(plain.project_id, "no such project");
  EXPECT_EQ(plain.priority.text(), "none");
  EXPECT_EQ(plain.started_at, std::nullopt);
  // The first task of an empty workspace is placed at 1024.
  EXPECT_EQ(plain.position, 1024);
  EXPECT_EQ(stored(plain.id), plain);

  workspace.clock->set(at(1'800'000'000));
  const domain::Task started = service().create("", "Go", true).value();
  // The start is the clock's current instant, which was moved just before.
  EXPECT_EQ(started.started_at, at(1'800'000'000));
  EXPECT_EQ(started.project_id, "");
}

TEST_F(TaskServiceTest, SingleFieldEditsKeepEverythingElse) {
  const domain::Task task = create("p1");
  ASSERT_TRUE(service().update_title(task.id, "  New title "));
  ASSERT_TRUE(service().set_priority(task.id, domain::TaskPriority::kHigh));
  // The status id is not looked up either, unlike the ids of groups and deadlines in the tests
  // below.
  ASSERT_TRUE(service().set_status(task.id, "status that does not exist"));
  ASSERT_TRUE(
      service().set_attributes(task.id, {{"colour", gocompat::json::GoAny::string("red")}}));
  // Setting attributes replaces the whole map, so "colour" is gone afterwards instead of being
  // merged with "size".
  ASSERT_TRUE(service().set_attributes(task.id, {{"size", gocompat::json::GoAny::number(3)}}));

  domain::Task expected = task;
  expected.title = "New title";
  expected.priority = domain::Closed<domain::TaskPriority>("high");
  expected.status_id = "status that does not exist";
  expected.attributes = {{"size", gocompat::json::GoAny::number(3)}};
  domain::Task now = stored(task.id);
  // Takes `updated_at` out of the comparison; a difference in any other field fails the test.
  expected.updated_at = now.updated_at;
  EXPECT_EQ(now, expected);

  // An empty id clears the status: the stored value becomes absent, not an empty string.
  ASSERT_TRUE(service().set_status(task.id, ""));
  EXPECT_EQ(stored(task.id).status_id, std::nullopt);

  const std::string before = file_of(task);
  EXPECT_EQ(error_text(service().update_title(task.id, "   ")), "title cannot be empty");
  EXPECT_EQ(error_text(service().update_title("missing", "x")), "not found");
  EXPECT_EQ(error_text(service().set_priority("missing", domain::TaskPriority::kLow)), "not found");
  EXPECT_EQ(file_of(task), before);
}

TEST_F(TaskServiceTest, AGroupMustBelongToTheTasksProject) {
  const domain::Task task = create("p1");
  const domain::TaskGroup own = group("p1", "Own");
  const domain::TaskGroup other = group("p2", "Other");

  ASSERT_TRUE(service().set_group(task.id, own.id));
  EXPECT_EQ(stored(task.id).group_id, own.id);

  const std::string before = file_of(task);
  EXPECT_EQ(error_text(service().set_group(task.id, other.id)),
            "group belongs to a different project");
  EXPECT_EQ(error_text(service().set_group(task.id, "missing")), "not found");
  EXPECT_EQ(file_of(task), before);

  ASSERT_TRUE(service().set_group(task.id, ""));
  EXPECT_EQ(stored(task.id).group_id, std::nullopt);
  // Clearing a group that is already clear succeeds.
  ASSERT_TRUE(service().set_group(task.id, ""));
}

TEST_F(TaskServiceTest, SetProjectDropsWhatBelongsElsewhereAndRehomesReminders) {
  domain::Task task = create("p1");
  const domain::TaskGroup own = group("p1", "Backlog");
  ASSERT_TRUE(service().set_group(task.id, own.id));
  const auto& reminders = workspace.repositories->reminders();
  domain::Reminder reminder;
  reminder.project_id = "p1";
  // The reminder is tied to the task by its context id but stores a project of its own, which has
  // to follow when the task moves.
  reminder.context_id = task.id;
  reminder = reminders.create(reminder).value();

  // To its own project: nothing is written.
  const std::string before = file_of(task);
  workspace.clock->set(at(1'900'000'000));
  // The answer is the name of the group that the move dropped, and empty when it dropped none.
  EXPECT_EQ(service().set_project(task.id, "p1"), "");
  EXPECT_EQ(file_of(task), before);

  // Backlog belongs to p1, so it cannot follow the task to p2, and its name is returned.
  EXPECT_EQ(service().set_project(task.id, "p2"), "Backlog");
  task = stored(task.id);
  EXPECT_EQ(task.project_id, "p2");
  EXPECT_EQ(task.group_id, std::nullopt);
  EXPECT_EQ(reminders.get_by_id(reminder.id)->project_id, "p2");

  // A group of the new project stays (only stored data can hold such a group).
  const domain::TaskGroup there = group("p3", "There");
  // Written through the store, because the task is still in p2 and `set_group` would refuse a
  // group of p3.
  task.group_id = there.id;
  ASSERT_TRUE(tasks().update(task));
  EXPECT_EQ(service().set_project(task.id, "p3"), "");
  EXPECT_EQ(stored(task.id).group_id, there.id);

  // To no project: the group goes whatever project it has, and so do the reminders' project.
  EXPECT_EQ(service().set_project(task.id, ""), "There");
  task = stored(task.id);
  EXPECT_EQ(task.project_id, "");
  EXPECT_EQ(task.group_id, std::nullopt);
  // A reminder without a project holds no value here, while the task itself holds an empty string.
  EXPECT_EQ(reminders.get_by_id(reminder.id)->project_id, std::nullopt);

  EXPECT_EQ(error_text(service().set_project("missing", "p1")), "not found");
}

TEST_F(TaskServiceTest, SetProjectDropsADanglingGroupSilently) {
  const domain::Task task = create("p1");
  const domain::TaskGroup gone = group("p1", "Gone");
  ASSERT_TRUE(service().set_group(task.id, gone.id));
  // Deleting through the repository leaves the task naming a group that is gone.
  ASSERT_TRUE(workspace.repositories->task_groups().delete_(gone.id));
  // The group reference is dropped, but there is no group left to take a name from, so the answer
  // is empty.
  EXPECT_EQ(service().set_project(task.id, "p2"), "");
  EXPECT_EQ(stored(task.id).group_id, std::nullopt);
}

TEST_F(TaskServiceTest, ADeadlineMustBelongToTheTasksProject) {
  const domain::Deadline own = deadline("p1");
  const domain::Deadline other = deadline("p2");
  const domain::Task task = create("p1");
  ASSERT_TRUE(service().set_deadline(task.id, own.id));
  EXPECT_EQ(stored(task.id).deadline_id, own.id);
  // The deadline is set at this point, so the refused calls must neither replace it nor clear it.
  const std::string before = file_of(task);
  EXPECT_EQ(error_text(service().set_deadline(task.id, other.id)),
            "deadline belongs to a different project");
  EXPECT_EQ(error_text(service().set_deadline(task.id, "missing")), "not found");
  EXPECT_EQ(file_of(task), before);
  ASSERT_TRUE(service().set_deadline(task.id, ""));
  EXPECT_EQ(stored(task.id).deadline_id, std::nullopt);
}

TEST_F(TaskServiceTest, SetProjectKeepsADeadlineOnlyInItsOwnProject) {
  const domain::Deadline in_p1 = deadline("p1");
  const domain::Deadline in_p2 = deadline("p2");
  domain::Task task = create("p1");
  ASSERT_TRUE(service().set_deadline(task.id, in_p1.id));
  // The deadline belongs to p1 and is dropped on the way to p2.
  ASSERT_TRUE(service().set_project(task.id, "p2"));
  EXPECT_EQ(stored(task.id).deadline_id, std::nullopt);

  ASSERT_TRUE(service().set_deadline(task.id, in_p2.id));
  task = stored(task.id);
  task.project_id = "p3";  // stored data may name a deadline of the project it moves to
  ASSERT_TRUE(tasks().update(task));
  // The task goes from p3 to p2, the project its deadline belongs to, so this time the deadline
  // stays.
  ASSERT_TRUE(service().set_project(task.id, "p2"));
  EXPECT_EQ(stored(task.id).deadline_id, in_p2.id);
  // Without a project no deadline can match, so it is dropped.
  ASSERT_TRUE(service().set_project(task.id, ""));
  EXPECT_EQ(stored(task.id).deadline_id, std::nullopt);
}

TEST_F(TaskServiceTest, DetachMovesEveryTaskOfTheProjectToNoProject) {
  const domain::Task a = create("p1");
  const domain::Task b = create("p1");
  const domain::Task other = create("p2");
  const domain::TaskGroup own = group("p1", "G");
  // Gives b a group of p1, to show that detaching drops the group along with the project.
  ASSERT_TRUE(service().set_group(b.id, own.id));
  const std::string other_before = file_of(other);

  ASSERT_TRUE(service().detach_from_project("p1"));
  EXPECT_EQ(stored(a.id).project_id, "");
  EXPECT_EQ(stored(b.id).project_id, "");
  EXPECT_EQ(stored(b.id).group_id, std::nullopt);
  EXPECT_EQ(file_of(other), other_before);
  // Detaching from the empty project id is accepted as well.
  ASSERT_TRUE(service().detach_from_project(""));
}

TEST_F(TaskServiceTest, ClearingAReferenceRewritesOnlyTheTasksThatNameIt) {
  const domain::Task named = create("p1");
  const domain::Task other = create("p1");
  ASSERT_TRUE(service().set_status(named.id, "s1"));
  ASSERT_TRUE(service().set_status(other.id, "s2"));
  const std::string other_before = file_of(other);

  // The later instant tells a rewritten task from an untouched one.
  workspace.clock->set(at(1'900'000'000));
  ASSERT_TRUE(service().clear_status_reference("s1"));
  EXPECT_EQ(stored(named.id).status_id, std::nullopt);
  EXPECT_EQ(stored(named.id).updated_at, at(1'900'000'000));
  EXPECT_EQ(file_of(other), other_before);

  const std::string named_before = file_of(named);
  // A status that no task names is no error, and nothing is written.
  ASSERT_TRUE(service().clear_status_reference("nobody's"));
  EXPECT_EQ(file_of(named), named_before);

  const domain::TaskGroup g = group("p1", "G");
  ASSERT_TRUE(service().set_group(other.id, g.id));
  // Clearing a group reference works like clearing a status: the task stays and only its group
  // goes.
  ASSERT_TRUE(service().clear_group_reference(g.id));
  EXPECT_EQ(stored(other.id).group_id, std::nullopt);
}

TEST_F(TaskServiceTest, DeleteRemovesTheTaskFromEveryBlockerList) {
  const domain::Task gone = create("p1");
  const domain::Task keep = create("p1");
  domain::Task twice = create("p1");
  const domain::Task unrelated = create("p1");
  // The deleted task is listed twice, around one that stays, so removing just the first match
  // would leave an entry behind.
  twice.depends_on = {gone.id, keep.id, gone.id};
  ASSERT_TRUE(tasks().update(twice));
  const std::string unrelated_before = file_of(unrelated);

  ASSERT_TRUE(service().delete_(gone.id));
  EXPECT_EQ(file_of(gone), "<missing>");
  EXPECT_EQ(stored(twice.id).depends_on, std::vector<std::string>{keep.id});
  EXPECT_EQ(file_of(unrelated), unrelated_before);
  // A second delete finds no task and fails instead of passing silently.
  EXPECT_EQ(error_text(service().delete_(gone.id)), "not found");
}

TEST_F(TaskServiceTest, ListAllGivesTheTaskOrder) {
  const domain::Task first = create("p1");
  const domain::Task second = create("p2");
  // One list covers the tasks of both projects, here in the order they were created.
  const auto listed = service().list_all().value();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->id, first.id);
  EXPECT_EQ(listed[1]->id, second.id);
}

}  // namespace
}  // namespace tessel::service
