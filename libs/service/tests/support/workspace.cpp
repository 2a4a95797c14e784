#include "support/workspace.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "store_adapters.hpp"

namespace tessel::service::testing {
namespace {

// The project store and the stores of the global kinds as repositories: the rules tested here
// reach no other kind, and one that did would stop the test at once.
class GlobalStores final : public Repositories {
 public:
  GlobalStores(const std::string& root, std::shared_ptr<clock::Clock> clock,
               std::shared_ptr<ids::Ids> ids)
      : projects_store_(store::Projects::open(root, clock, ids).value()),
        tasks_store_(store::Tasks::open(root + "/tasks", clock, ids).value()),
        groups_store_(store::TaskGroups::open(root + "/task_groups", ids).value()),
        statuses_store_(store::Statuses::open(root + "/statuses", ids).value()),
        reminders_store_(store::Reminders::open(root + "/reminders", clock, ids).value()),
        projects_(projects_store_),
        tasks_(tasks_store_),
        groups_(groups_store_),
        statuses_(statuses_store_),
        reminders_(reminders_store_) {}

  const ProjectRepository& projects() const override { return projects_; }
  const WikiRepository& wiki() const override { std::abort(); }
  const MeetingRepository& meetings() const override { std::abort(); }
  const ActorRepository& actors() const override { std::abort(); }
  const TaskRepository& tasks() const override { return tasks_; }
  const TopicRepository& topics() const override { std::abort(); }
  const StandupRepository& standups() const override { std::abort(); }
  const TaskGroupRepository& task_groups() const override { return groups_; }
  const StatusRepository& statuses() const override { return statuses_; }
  const DeadlineRepository& deadlines() const override { std::abort(); }
  const ReminderRepository& reminders() const override { return reminders_; }
  const ThreadRepository& threads() const override { std::abort(); }
  const MessageRepository& messages() const override { std::abort(); }

 private:
  store::Projects projects_store_;
  store::Tasks tasks_store_;
  store::TaskGroups groups_store_;
  store::Statuses statuses_store_;
  store::Reminders reminders_store_;
  adapters::Projects projects_;
  adapters::Tasks tasks_;
  adapters::TaskGroups groups_;
  adapters::Statuses statuses_;
  adapters::Reminders reminders_;
};

}  // namespace

std::string nth_id(int n) { return fmt::format("00000000-0000-4000-8000-{:012x}", n); }

Workspace::Workspace()
    : repositories(std::make_shared<GlobalStores>(folder.path(), clock, ids)),
      services(repositories, clock, ids) {}

std::string Workspace::file(const std::string& relative) const {
  return read_file_or_missing(folder / relative);
}

}  // namespace tessel::service::testing
