// Stores, the open data folder: it owns one store per record kind and is the moment the data
// folder and its four global record folders (tasks, reminders, statuses, task_groups) come into
// being. It is opened once and shared by every command thread behind a shared handle; it has no
// lock of its own, each store guarding its own folder, so calls on different stores never wait
// for each other. It is the `Repositories` the services are given.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/deadlines.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/project_records.hpp"
#include "tessel/store/projects.hpp"
#include "tessel/store/reminders.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/standups.hpp"
#include "tessel/store/statuses.hpp"
#include "tessel/store/task_groups.hpp"
#include "tessel/store/tasks.hpp"
#include "tessel/store/threads.hpp"
#include "tessel/store/topics.hpp"

namespace tessel::store {

class Stores final : public Repositories {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Opens the stores over the data folder `root`: creates it and its missing parents, then the
  // folders tasks, reminders, statuses and task_groups inside it, each with mode 0700 when
  // missing. Returns the first failure (StoreError::Io naming the folder); folders made before it
  // stay. Every store shares `clock`, `ids` and `file_system`.
  [[nodiscard]] static std::expected<std::shared_ptr<Stores>, StoreError> open(
      std::string root, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
      file::FileSystem& file_system);

  // Built only by open.
  Stores(Key, std::string root, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
         file::FileSystem& file_system, Projects projects, Tasks tasks, TaskGroups task_groups,
         Statuses statuses, Reminders reminders);
  Stores(const Stores&) = delete;
  Stores& operator=(const Stores&) = delete;

  // Removes every task, then every project folder; reminders, statuses and task groups stay. A
  // task that cannot be removed ends the purge before the projects; a project folder that cannot
  // be removed is reported after the others have gone.
  [[nodiscard]] std::expected<void, StoreError> purge_all() const;

  // Holds in memory every record the stores keep in memory once read: the tasks (with the task
  // order), then each project's records, kind by kind, a step at a time (held_fill.hpp). Commands
  // answer as usual while it runs. Returns false when `steps` stopped it.
  [[nodiscard]] bool fill_held(FillSteps& steps) const;
  // Returns how many records the stores hold in memory.
  [[nodiscard]] std::size_t held_count() const;

  // The stores, each its kind's repository, borrowed for as long as the aggregate lives.
  [[nodiscard]] const Projects& projects() const override { return projects_; }
  [[nodiscard]] const Wiki& wiki() const override { return wiki_; }
  [[nodiscard]] const Meetings& meetings() const override { return meetings_; }
  [[nodiscard]] const Actors& actors() const override { return actors_; }
  [[nodiscard]] const Tasks& tasks() const override { return tasks_; }
  [[nodiscard]] const Topics& topics() const override { return topics_; }
  [[nodiscard]] const Standups& standups() const override { return standups_; }
  [[nodiscard]] const TaskGroups& task_groups() const override { return task_groups_; }
  [[nodiscard]] const Statuses& statuses() const override { return statuses_; }
  [[nodiscard]] const Deadlines& deadlines() const override { return deadlines_; }
  [[nodiscard]] const Reminders& reminders() const override { return reminders_; }
  [[nodiscard]] const Threads& threads() const override { return threads_; }
  [[nodiscard]] const Messages& messages() const override { return messages_; }

 private:
  Projects projects_;
  Wiki wiki_;
  Meetings meetings_;
  Actors actors_;
  Tasks tasks_;
  Topics topics_;
  Standups standups_;
  TaskGroups task_groups_;
  Statuses statuses_;
  Deadlines deadlines_;
  Reminders reminders_;
  Threads threads_;    // files under topics_
  Messages messages_;  // files under threads_
};

}  // namespace tessel::store
