// Multi-record task operations stop at their first failure and keep what they wrote before it.
// The failure is injected by a task repository that refuses to write one chosen task.
#include <gtest/gtest.h>

#include "support/task_fixture.hpp"

namespace tessel::service {
namespace {

using testing::error_text;
using testing::TaskServiceTest;

// The real task repository, except that writing the task `refused_id` fails with an I/O error.
class RefusingTasks final : public TaskRepository {
 public:
  RefusingTasks(const TaskRepository& real, std::string refused_id)
      : real_(real), refused_id_(std::move(refused_id)) {}

  StoreResult<std::vector<domain::Task>> list_by_project(std::string_view id) const override {
    return real_.list_by_project(id);
  }
  StoreResult<std::vector<domain::Task>> list_all() const override { return real_.list_all(); }
  StoreResult<domain::Task> get_by_id(std::string_view id) const override {
    return real_.get_by_id(id);
  }
  StoreResult<domain::Task> create(domain::Task task) const override {
    return real_.create(std::move(task));
  }
  StoreResult<domain::Task> update(domain::Task task) const override {
    if (task.id == refused_id_) return std::unexpected(failure());
    return real_.update(std::move(task));
  }
  StoreResult<void> update_checklist(std::string_view id,
                                     store::ChecklistEdit edit) const override {
    return real_.update_checklist(id, std::move(edit));
  }
  StoreResult<void> set_positions(std::span<const store::TaskPosition> positions) const override {
    for (const auto& entry : positions) {
      if (entry.id == refused_id_) return std::unexpected(failure());
      TESSEL_TRY_VOID(real_.set_positions(std::span(&entry, 1)));
    }
    return {};
  }
  StoreResult<void> delete_(std::string_view id) const override { return real_.delete_(id); }

  static store::StoreError failure() {
    return store::StoreError::io("tasks/refused.json", file::OsError::from_code(EIO));
  }

 private:
  const TaskRepository& real_;
  std::string refused_id_;
};

// The workspace's repositories with the refusing task repository in place of the real one.
class WithRefusingTasks final : public Repositories {
 public:
  WithRefusingTasks(const Repositories& real, std::string refused_id)
      : real_(real), tasks_(real.tasks(), std::move(refused_id)) {}
  const ProjectRepository& projects() const override { return real_.projects(); }
  const WikiRepository& wiki() const override { return real_.wiki(); }
  const MeetingRepository& meetings() const override { return real_.meetings(); }
  const ActorRepository& actors() const override { return real_.actors(); }
  const TaskRepository& tasks() const override { return tasks_; }
  const TopicRepository& topics() const override { return real_.topics(); }
  const StandupRepository& standups() const override { return real_.standups(); }
  const TaskGroupRepository& task_groups() const override { return real_.task_groups(); }
  const StatusRepository& statuses() const override { return real_.statuses(); }
  const DeadlineRepository& deadlines() const override { return real_.deadlines(); }
  const ReminderRepository& reminders() const override { return real_.reminders(); }
  const ThreadRepository& threads() const override { return real_.threads(); }
  const MessageRepository& messages() const override { return real_.messages(); }

 private:
  const Repositories& real_;
  RefusingTasks tasks_;
};

class TaskFailures : public TaskServiceTest {
 protected:
  // Returns a task service whose writes of `refused` fail.
  TaskService refusing(const domain::Task& refused) {
    auto repositories = std::make_shared<WithRefusingTasks>(*workspace.repositories, refused.id);
    faulty_ = std::make_unique<Services>(repositories, workspace.clock, workspace.ids);
    keep_ = repositories;
    return TaskService(*faulty_);
  }
  const std::string kFailure = RefusingTasks::failure().display();

 private:
  std::shared_ptr<const Repositories> keep_;
  std::unique_ptr<Services> faulty_;
};

TEST_F(TaskFailures, ClearingStopsAtTheFirstFailedWrite) {
  const domain::Task first = create("p1");
  const domain::Task refused = create("p1");
  const domain::Task third = create("p1");
  for (const auto& task : {first, refused, third}) ASSERT_TRUE(service().set_status(task.id, "s"));

  EXPECT_EQ(error_text(refusing(refused).clear_status_reference("s")), kFailure);
  EXPECT_EQ(stored(first.id).status_id, std::nullopt);
  EXPECT_EQ(stored(refused.id).status_id, "s");
  EXPECT_EQ(stored(third.id).status_id, "s");
}

TEST_F(TaskFailures, ADeleteStandsWhenTheBlockerCleanupFails) {
  const domain::Task gone = create("p1");
  domain::Task refused = create("p1");
  refused.depends_on = {gone.id};
  ASSERT_TRUE(tasks().update(refused));
  EXPECT_EQ(error_text(refusing(refused).delete_(gone.id)), kFailure);
  EXPECT_EQ(file_of(gone), "<missing>");
  EXPECT_EQ(stored(refused.id).depends_on, std::vector<std::string>{gone.id});
}

TEST_F(TaskFailures, AFailedRenumberingKeepsWhatItWrote) {
  const domain::Task a = create("p1");
  const domain::Task b = create("p1");
  const domain::Task moving = create("p1");
  ASSERT_TRUE(tasks().set_positions(
      std::vector<store::TaskPosition>{{a.id, 1.0}, {b.id, 1.0000005}, {moving.id, 9.0}}));
  // The renumbering writes from the last task to the first: the moving task, then b (refused).
  EXPECT_EQ(error_text(refusing(b).move_task(moving.id, a.id, b.id)), kFailure);
  EXPECT_EQ(stored(moving.id).position, 9.0 + 3072);
  EXPECT_EQ(stored(b.id).position, 1.0000005);
  EXPECT_EQ(stored(a.id).position, 1.0);
}

}  // namespace
}  // namespace tessel::service
