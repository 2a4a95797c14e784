// TaskService, the rules for tasks between the task commands and the task store: creating,
// retitling and re-filing tasks (project, group, deadline, status, priority, attributes), keeping
// other records' removal out of the tasks that named them, moving tasks between neighbours,
// blockers without circles, progress dates and built-in statuses, and checklists.
//
// Every read-change-write of one task holds that task's record key (Services::lock_record) from
// the read to the write, so concurrent changes of different fields of one task all survive;
// positions and checklists change only inside the task store's own lock and never through these
// copies, so none of them can undo another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"
#include "tessel/service/tasks/progress.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/time/time.hpp"

namespace tessel::service {

using time::GoTime;

class TaskService {
 public:
  // The record-key kind of tasks (see Services::lock_record).
  static constexpr std::string_view kLockKind = "task";

  explicit TaskService(const Services& services) : services_(services) {}

  // Creates a task of `project_id` (not looked up) with the trimmed title, priority "none" and,
  // when `start_now` is set, the clock's time as its start; returns it as stored. Refuses an
  // empty title with "title cannot be empty".
  [[nodiscard]] std::expected<domain::Task, ServiceError> create(std::string_view project_id,
                                                                 std::string_view title,
                                                                 bool start_now) const;
  [[nodiscard]] std::expected<void, ServiceError> update_title(std::string_view id,
                                                               std::string_view title) const;
  [[nodiscard]] std::expected<void, ServiceError> set_priority(std::string_view id,
                                                               domain::TaskPriority priority) const;
  // The most attributes a task holds: a person keeps a handful, a team's template a few dozen.
  static constexpr std::size_t kMostAttributes = 1000;

  // Replaces the whole attributes map. Refuses more than kMostAttributes keys, changing nothing.
  [[nodiscard]] std::expected<void, ServiceError> set_attributes(
      std::string_view id, domain::AttributeMap attributes) const;
  // Sets the user-defined status (not looked up); the empty id clears it.
  [[nodiscard]] std::expected<void, ServiceError> set_status(std::string_view id,
                                                             std::string_view status_id) const;
  // Files the task in a group of its own project; the empty id clears the group.
  [[nodiscard]] std::expected<void, ServiceError> set_group(std::string_view id,
                                                            std::string_view group_id) const;
  // Ties the task to a deadline of its own project; the empty id clears the deadline.
  [[nodiscard]] std::expected<void, ServiceError> set_deadline(std::string_view id,
                                                               std::string_view deadline_id) const;
  // Moves the task to `project_id` (the empty id: no project), dropping a group or deadline of
  // another project and re-homing the task's reminders. Returns the name of the group the task
  // left because it belongs elsewhere, or the empty text.
  [[nodiscard]] std::expected<std::string, ServiceError> set_project(
      std::string_view id, std::string_view project_id) const;
  // Moves every task of the project to no project, one after the other.
  [[nodiscard]] std::expected<void, ServiceError> detach_from_project(
      std::string_view project_id) const;
  // Remove a deleted group, status or deadline from every task that names it.
  [[nodiscard]] std::expected<void, ServiceError> clear_group_reference(
      std::string_view group_id) const;
  [[nodiscard]] std::expected<void, ServiceError> clear_status_reference(
      std::string_view status_id) const;
  [[nodiscard]] std::expected<void, ServiceError> clear_deadline_reference(
      std::string_view deadline_id) const;
  // Deletes the task, then removes it from every other task's blockers.
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;
  // Returns every task in the task order, as the store holds it.
  [[nodiscard]] std::expected<std::vector<store::HeldTask>, ServiceError> list_all() const;

  // Places the task right after `after_id` and before `before_id` (either may be empty) in the
  // global order, renumbering every task once when there is no room between the neighbours.
  // Without a neighbour, or with the task as its own neighbour, nothing happens.
  [[nodiscard]] std::expected<void, ServiceError> move_task(std::string_view id,
                                                            std::string_view after_id,
                                                            std::string_view before_id) const;

  // Makes `blocker_id` a blocker of the task, unless it already is one; refuses the task itself
  // and a blocker that would close a circle.
  [[nodiscard]] std::expected<void, ServiceError> add_dependency(std::string_view id,
                                                                 std::string_view blocker_id) const;
  [[nodiscard]] std::expected<void, ServiceError> remove_dependency(
      std::string_view id, std::string_view blocker_id) const;
  [[nodiscard]] std::expected<void, ServiceError> set_builtin_status(
      std::string_view id, tasks::BuiltinStatus status) const;
  [[nodiscard]] std::expected<void, ServiceError> set_started_at(
      std::string_view id, const std::optional<GoTime>& time) const;
  [[nodiscard]] std::expected<void, ServiceError> set_done_at(
      std::string_view id, const std::optional<GoTime>& time) const;

  // Appends an item with the trimmed text and a new id; returns it. Refuses an empty text with
  // "a checklist item needs some text".
  [[nodiscard]] std::expected<domain::ChecklistItem, ServiceError> add_checklist_item(
      std::string_view task_id, std::string_view text) const;
  [[nodiscard]] std::expected<void, ServiceError> rename_checklist_item(
      std::string_view task_id, std::string_view item_id, std::string_view text) const;
  [[nodiscard]] std::expected<void, ServiceError> set_checklist_item_done(std::string_view task_id,
                                                                          std::string_view item_id,
                                                                          bool done) const;
  [[nodiscard]] std::expected<void, ServiceError> delete_checklist_item(
      std::string_view task_id, std::string_view item_id) const;
  // Moves the item to `index` of the list, clamped to the list's ends.
  [[nodiscard]] std::expected<void, ServiceError> move_checklist_item(std::string_view task_id,
                                                                      std::string_view item_id,
                                                                      std::int64_t index) const;

 private:
  // What a change of one task decided: write the changed copy, or leave the task as stored.
  enum class Outcome { kWrite, kUnchanged };
  using Change = std::function<std::expected<Outcome, ServiceError>(domain::Task&)>;

  // Reads the task, applies `change` and writes the result, holding the task's record key
  // throughout; a failed change writes nothing.
  std::expected<void, ServiceError> edit(std::string_view id, const Change& change) const;
  // Like edit for each listed task that `names_it` selects, reading each again under its key and
  // skipping one deleted meanwhile; stops at the first failure.
  std::expected<void, ServiceError> edit_each(
      const std::vector<domain::Task>& listed,
      const std::function<bool(const domain::Task&)>& names_it, const Change& change) const;
  // Moves the copy `task` to `project_id`, dropping a group or deadline that does not belong
  // there; returns the name of a group left for another project, or the empty text.
  std::string refile(domain::Task& task, std::string_view project_id) const;
  // Removes `id` from `field` of every task that names it.
  std::expected<void, ServiceError> clear_reference(std::optional<std::string> domain::Task::*field,
                                                    std::string_view id) const;

  const Services& services_;
};

}  // namespace tessel::service
