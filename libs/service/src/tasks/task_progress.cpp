/*
 * Changes a task's dependencies, built-in status and dates through edit, which loads the task,
 * runs the lambda and saves when it returns kWrite. Adding a dependency also holds a lock of its
 * own, because the search for a circle reads tasks other than the one being edited.
 */
#include <mutex>

#include "tessel/base/expected.hpp"
#include "tessel/service/tasks/dependencies.hpp"
#include "tessel/service/tasks/progress.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {

std::expected<void, ServiceError> TaskService::add_dependency(std::string_view id,
                                                              std::string_view blocker_id) const {
  if (blocker_id == id) {
    return std::unexpected(ServiceError::invalid("a task cannot depend on itself"));
  }
  const store::TaskRepository& repository = services_.repositories().tasks();
  // Taken before edit locks the record. Without it, making A block B and B block A at the same
  // time could pass both circle checks before either was saved.
  std::lock_guard dependency_guard(services_.dependency_lock());
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    // A blocker already in the list ends the edit here, so repeating the call writes nothing.
    if (std::find(task.depends_on.begin(), task.depends_on.end(), blocker_id) !=
        task.depends_on.end()) {
      return Outcome::kUnchanged;
    }
    // The blocker has to be readable; otherwise its error is returned and no dependency is stored.
    TESSEL_TRY_VOID(repository.get_by_id(blocker_id));
    const auto blockers_of = [&](const std::string& of) -> std::optional<std::vector<std::string>> {
      auto blocker = repository.get_by_id(of);
      // A task that cannot be read gives the circle search no list, rather than an error that ends
      // the edit.
      if (!blocker) return std::nullopt;
      return std::move(blocker->depends_on);
    };
    // If B already depends on A, making B a blocker of A would lead from A to B and back to A, so
    // it is refused.
    if (tasks::would_close_circle(id, blocker_id, blockers_of)) {
      return std::unexpected(ServiceError::invalid("that would create a circular dependency"));
    }
    task.depends_on.emplace_back(blocker_id);
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::remove_dependency(
    std::string_view id, std::string_view blocker_id) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    return tasks::remove_blocker(task.depends_on, blocker_id) ? Outcome::kWrite
                                                              : Outcome::kUnchanged;
  });
}

std::expected<void, ServiceError> TaskService::set_builtin_status(
    std::string_view id, tasks::BuiltinStatus status) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    tasks::apply_builtin_status(task, status, services_.clock().now());
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::set_started_at(
    std::string_view id, const std::optional<GoTime>& time) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    // A refused date leaves the lambda with an error, and edit then returns before its update.
    TESSEL_TRY_VOID(tasks::apply_started_at(task, time));
    return Outcome::kWrite;
  });
}

std::expected<void, ServiceError> TaskService::set_done_at(
    std::string_view id, const std::optional<GoTime>& time) const {
  return edit(id, [&](domain::Task& task) -> std::expected<Outcome, ServiceError> {
    TESSEL_TRY_VOID(tasks::apply_done_at(task, time));
    return Outcome::kWrite;
  });
}

}  // namespace tessel::service
