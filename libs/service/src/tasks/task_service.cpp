/*
 * Creates, changes and deletes tasks, and clears the ids that tasks still hold of deleted records.
 * Most changes to one task go through edit, which holds the record's lock from the read to the
 * write and lets a callback decide whether to save. Clean-ups over many tasks take a listing first
 * and then pass each candidate through edit, where the callback checks the fresh record again.
 * Moving to another project has a path of its own, since it also updates reminders and returns the
 * name of the group left behind.
 */
#include "tessel/service/tasks/task_service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "delete_releasing.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/service/deadlines.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/tasks/dependencies.hpp"

namespace tessel::service {
namespace {

constexpr std::string_view kEmptyTitle = "title cannot be empty";

// Returns the id as an optional reference: the empty id means none.
std::optional<std::string> id_or_none(std::string_view id) {
  if (id.empty()) return std::nullopt;
  return std::string(id);
}

}  // namespace

// Runs change once on a freshly read task while holding that task's lock, so two edits of the same
// task cannot overwrite each other's result. An error from the read or from change returns before
// update, and so does kUnchanged, which counts as success.
std::expected<void, ServiceError> TaskService::edit(std::string_view id,
                                                    const Change& change) const {
  const store::TaskRepository& repository = services_.repositories().tasks();
  const auto guard = services_.lock_record(kLockKind, id);
  TESSEL_TRY(domain::Task task, repository.get_by_id(id));
  TESSEL_TRY(const Outcome outcome, change(task));
  if (outcome == Outcome::kUnchanged) return {};
  TESSEL_TRY_VOID(repository.update(std::move(task)));
  return {};
}

// Applies change to the listed tasks that names_it accepts, locking one at a time. The listing
// supplies the ids, and edit reads each task anew. The first failure other than a missing task
// stops the loop, while the edits made before it stay saved.
std::expected<void, ServiceError> TaskService::edit_each(
    const std::vector<domain::Task>& listed,
    const std::function<bool(const domain::Task&)>& names_it, const Change& change) const {
  for (const domain::Task& candidate : listed) {
    if (!names_it(candidate)) continue;
    auto edited = edit(candidate.id, change);
    if (edited) continue;
    // A task deleted since the listing has nothing left to clear.
    const auto* failure = edited.error().get_if<ServiceError::Store>();
    // failure is null when the error did not come from the store, so such an error falls through
    // to the return.
    if (failure != nullptr && failure->error.is<store::StoreError::NotFound>()) continue;
    return edited;
  }
  return {};
}

std::expected<domain::Task, ServiceError> TaskService::create(std::string_view project_id,
                                                              std::string_view title,
                                                              bool start_now) const {
  TESSEL_TRY(std::string trimmed, required_name(title, kEmptyTitle));
  domain::Task task;
  task.project_id = std::string(project_id);
  task.priority = domain::Closed<domain::TaskPriority>::from(domain::TaskPriority::kNone);
  task.title = std::move(trimmed);
  // start_now fills in the start time alone; it sets neither a status nor an end.
  if (start_now) task.started_at = services_.clock().now();
  TESSEL_TRY(domain::Task stored, services_.repositories().tasks().create(std::move(task)));
  return stored;
}

std::expected<void, ServiceError> TaskService::update_title(std::string_view id,
                                                            std::string_view title) const {
  TESSEL_TRY(std::string trimmed, required_name(title, kEmptyTitle));
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    task.title = trimmed;
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::set_priority(std::string_view id,
                                                            domain::TaskPriority priority) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    task.priority = domain::Closed<domain::TaskPriority>::from(priority);
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::set_attributes(
    std::string_view id, domain::AttributeMap attributes) const {
  // Counted before the task is locked or read. Exactly kMostAttributes entries are accepted, and
  // one more is refused.
  if (attributes.size() > kMostAttributes) {
    return std::unexpected(ServiceError::invalid(
        fmt::format("too many attributes: a task holds at most {}", kMostAttributes)));
  }
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    // Moving out of the captured parameter works because edit runs the callback at most once.
    task.attributes = std::move(attributes);
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::set_status(std::string_view id,
                                                          std::string_view status_id) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    task.status_id = id_or_none(status_id);
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::set_group(std::string_view id,
                                                         std::string_view group_id) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    if (!group_id.empty()) {
      // The group is looked up while the task is locked, so the project it is compared with is the
      // one the saved task will have. An empty group_id skips the check and clears the group.
      TESSEL_TRY(const domain::TaskGroup group,
                 services_.repositories().task_groups().get_by_id(group_id));
      if (group.project_id != task.project_id) {
        return std::unexpected(ServiceError::invalid("group belongs to a different project"));
      }
    }
    task.group_id = id_or_none(group_id);
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::set_deadline(std::string_view id,
                                                            std::string_view deadline_id) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    if (!deadline_id.empty()) {
      // The same rule as for groups: a task in project p1 refuses a deadline of project p2, and an
      // empty id clears the field without a lookup.
      TESSEL_TRY(const std::string project,
                 DeadlineService(services_).deadline_project(deadline_id));
      if (project != task.project_id) {
        return std::unexpected(ServiceError::invalid("deadline belongs to a different project"));
      }
    }
    task.deadline_id = id_or_none(deadline_id);
    return Outcome::kWrite;
  });
}

// Puts the task into project_id and drops a group or deadline that does not belong there, changing
// the object in memory alone. The result is the name of a group left because its project differs.
// It is empty when there was no group, the group could not be read, or its project already
// matched.
std::string TaskService::refile(domain::Task& task, std::string_view project_id) const {
  task.project_id = std::string(project_id);
  std::string left_group;
  if (task.group_id) {
    auto group = services_.repositories().task_groups().get_by_id(*task.group_id);
    // A failed lookup counts as a lost reference: the id is cleared and the move goes on.
    if (!group) {
      task.group_id.reset();
    } else if (group->project_id != project_id) {
      task.group_id.reset();
      left_group = std::move(group->name);
    }
  }
  if (task.deadline_id) {
    auto project = DeadlineService(services_).deadline_project(*task.deadline_id);
    if (!project || *project != project_id) task.deadline_id.reset();
  }
  // A task without a project keeps neither group nor deadline. This also covers one whose own
  // project id is empty and which therefore passed the comparisons above.
  if (project_id.empty()) {
    task.group_id.reset();
    task.deadline_id.reset();
  }
  return left_group;
}

std::expected<std::string, ServiceError> TaskService::set_project(
    std::string_view id, std::string_view project_id) const {
  const store::Repositories& repositories = services_.repositories();
  // The same lock that edit takes, held here until the reminders have been moved as well.
  const auto guard = services_.lock_record(kLockKind, id);
  TESSEL_TRY(domain::Task task, repositories.tasks().get_by_id(id));
  // Already in that project: nothing is written, and the empty name says that no group was left.
  if (task.project_id == project_id) return std::string();
  std::string left_group = refile(task, project_id);
  // Copied before task is moved into update, because the reminders need it afterwards.
  std::string task_id = task.id;
  TESSEL_TRY_VOID(repositories.tasks().update(std::move(task)));
  TESSEL_TRY_VOID(repositories.reminders().rehome_context(task_id, id_or_none(project_id)));
  return left_group;
}

std::expected<void, ServiceError> TaskService::detach_from_project(
    std::string_view project_id) const {
  if (project_id.empty()) return {};
  TESSEL_TRY(const std::vector<domain::Task> tasks,
             services_.repositories().tasks().list_by_project(project_id));
  for (const domain::Task& task : tasks) {
    // Going through set_project treats group, deadline and reminders as in a single move. The
    // first failure stops the loop, with the earlier tasks already detached.
    TESSEL_TRY_VOID(set_project(task.id, ""));
  }
  return {};
}

// field is a pointer to member, so one routine serves the group, status and deadline ids.
std::expected<void, ServiceError> TaskService::clear_reference(
    std::optional<std::string> domain::Task::*field, std::string_view id) const {
  // An unset optional is unequal to every id, so tasks without the reference are passed over.
  const auto names_it = [&](const domain::Task& task) { return task.*field == id; };
  // The record named is already deleted: one damaged task file must not fail the clean-up.
  TESSEL_TRY(const std::vector<domain::Task> tasks,
             services_.repositories().tasks().list_readable_where(names_it));
  return edit_each(tasks, names_it,
                   [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
                     // The field may have changed between the listing and the lock: a task
                     // switched from group g1 to g2 in that time keeps g2.
                     if (task.*field != id) return Outcome::kUnchanged;
                     (task.*field).reset();
                     return Outcome::kWrite;
                   });
}

std::expected<void, ServiceError> TaskService::clear_group_reference(
    std::string_view group_id) const {
  return clear_reference(&domain::Task::group_id, group_id);
}

std::expected<void, ServiceError> TaskService::clear_status_reference(
    std::string_view status_id) const {
  return clear_reference(&domain::Task::status_id, status_id);
}

std::expected<void, ServiceError> TaskService::clear_deadline_reference(
    std::string_view deadline_id) const {
  return clear_reference(&domain::Task::deadline_id, deadline_id);
}

std::expected<void, ServiceError> TaskService::delete_(std::string_view id) const {
  const store::TaskRepository& repository = services_.repositories().tasks();
  TESSEL_TRY_VOID(delete_releasing(
      services_, domain::ContextType::kTask, id,
      [&] {
        // The task's nodes name its attachments, so this must read them while the record still
        // exists. A failed read gives an empty list, not an error.
        auto task = repository.get_by_id(id);
        return task ? attachments::held_ids(task->nodes) : std::vector<std::string>{};
      },
      [&] { return repository.delete_(id); }));
  const auto names_it = [&](const domain::Task& task) {
    return std::find(task.depends_on.begin(), task.depends_on.end(), id) != task.depends_on.end();
  };
  // Dependents are looked up after the deletion has succeeded, so a failed deletion leaves their
  // depends_on alone.
  TESSEL_TRY(const std::vector<domain::Task> remaining, repository.list_blocked_by(id));
  return edit_each(
      remaining, names_it, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
        // remove_blocker tells whether it took something out, so a dependent that has dropped the
        // id meanwhile is not written again.
        return tasks::remove_blocker(task.depends_on, id) ? Outcome::kWrite : Outcome::kUnchanged;
      });
}

std::expected<std::vector<store::HeldTask>, ServiceError> TaskService::list_all() const {
  TESSEL_TRY(std::vector<store::HeldTask> tasks, services_.repositories().tasks().list_held());
  return tasks;
}

}  // namespace tessel::service
