/*
 * Presents a set of stores as the repositories the services work with. One object shares ownership
 * of the stores and holds an adapter for each, and callers receive it as a pointer to the abstract
 * interface. A call runs from that interface to an adapter and on to the store behind it.
 */
#include "tessel/service/store_repositories.hpp"

#include <utility>

#include "store_adapters.hpp"

namespace tessel::service {
namespace {

class StoreRepositories final : public Repositories {
 public:
  // The adapters read from the member `stores_`, because the parameter of similar name is already
  // moved from. The pointer must not be null, since it is dereferenced at once.
  explicit StoreRepositories(std::shared_ptr<const store::Stores> stores)
      : stores_(std::move(stores)),
        projects_(stores_->projects()),
        wiki_(stores_->wiki()),
        meetings_(stores_->meetings()),
        actors_(stores_->actors()),
        tasks_(stores_->tasks()),
        topics_(stores_->topics()),
        standups_(stores_->standups()),
        task_groups_(stores_->task_groups()),
        statuses_(stores_->statuses()),
        deadlines_(stores_->deadlines()),
        reminders_(stores_->reminders()),
        threads_(stores_->threads()),
        messages_(stores_->messages()) {}

  // This and the accessors below return references to members, valid only as long as this object
  // lives.
  const ProjectRepository& projects() const override { return projects_; }
  const WikiRepository& wiki() const override { return wiki_; }
  const MeetingRepository& meetings() const override { return meetings_; }
  const ActorRepository& actors() const override { return actors_; }
  const TaskRepository& tasks() const override { return tasks_; }
  const TopicRepository& topics() const override { return topics_; }
  const StandupRepository& standups() const override { return standups_; }
  const TaskGroupRepository& task_groups() const override { return task_groups_; }
  const StatusRepository& statuses() const override { return statuses_; }
  const DeadlineRepository& deadlines() const override { return deadlines_; }
  const ReminderRepository& reminders() const override { return reminders_; }
  const ThreadRepository& threads() const override { return threads_; }
  const MessageRepository& messages() const override { return messages_; }

 private:
  // Must stay the first member. Members are built in declaration order and destroyed in reverse,
  // so the stores are in place before an adapter borrows from them and remain until the last
  // adapter is gone.
  std::shared_ptr<const store::Stores> stores_;
  adapters::Projects projects_;
  adapters::Wiki wiki_;
  adapters::Meetings meetings_;
  adapters::Actors actors_;
  adapters::Tasks tasks_;
  adapters::Topics topics_;
  adapters::Standups standups_;
  adapters::TaskGroups task_groups_;
  adapters::Statuses statuses_;
  adapters::Deadlines deadlines_;
  adapters::Reminders reminders_;
  adapters::Threads threads_;
  adapters::Messages messages_;
};

}  // namespace

// The concrete class stays private to this source file, and the result keeps the stores alive.
std::shared_ptr<const Repositories> repositories_over(std::shared_ptr<const store::Stores> stores) {
  return std::make_shared<StoreRepositories>(std::move(stores));
}

}  // namespace tessel::service
