/*
 * Lists, creates, edits and deletes the deadlines of projects through the deadline repository.
 * Dates arrive as text and pass through read_date before they are stored. A create holds off the
 * project's deletion until its write is done, and an update runs as an edit_record change. A
 * deletion reaches beyond the repository: the task service clears its references to the deadline
 * and the project service forgets it.
 */
#include "tessel/service/deadlines.hpp"

#include <optional>
#include <utility>

#include "existing_project.hpp"
#include "record_edit.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/time/date.hpp"

namespace tessel::service {

// Tries a full RFC 3339 time first and a plain date second, so 2025-03-01T10:00:00Z is taken at
// the first step and 2025-03-01 goes on to the second. When both fail, the message is that of the
// date parser.
std::expected<GoTime, ServiceError> DeadlineService::read_date(std::string_view text) {
  if (auto time = GoTime::parse_rfc3339(text)) return *time;
  auto day = time::parse_date(text);
  if (!day) return std::unexpected(ServiceError::invalid(day.error().display()));
  return *day;
}

std::expected<std::vector<domain::Deadline>, ServiceError> DeadlineService::list_by_project(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::Deadline> deadlines,
             services_.repositories().deadlines().list_by_project(project_id));
  return deadlines;
}

std::expected<std::vector<domain::Deadline>, ServiceError> DeadlineService::list_all() const {
  TESSEL_TRY(std::vector<domain::Deadline> deadlines,
             services_.repositories().deadlines().list_all());
  return deadlines;
}

std::expected<domain::Deadline, ServiceError> DeadlineService::create(
    std::string_view project_id, std::string_view name, std::string_view date_text,
    std::string_view description) const {
  // Read before the hold is taken, so a bad date is refused without touching the lock or the
  // store.
  TESSEL_TRY(const GoTime date, read_date(date_text));
  // The hold must stay a named variable: it lives until the function returns, which keeps the
  // project from being deleted between the check and the write.
  TESSEL_TRY(const ProjectHold hold, hold_existing_project(services_, project_id));
  domain::Deadline deadline;
  deadline.project_id = std::string(project_id);
  deadline.name = std::string(name);
  deadline.date = date;
  deadline.description = std::string(description);
  TESSEL_TRY(domain::Deadline stored,
             services_.repositories().deadlines().create(std::move(deadline)));
  return stored;
}

std::expected<domain::Deadline, ServiceError> DeadlineService::update(
    std::string_view id, std::string_view name, std::string_view date_text,
    std::string_view description) const {
  return edit_record(services_, kLockKind, services_.repositories().deadlines(), id,
                     [&](domain::Deadline& deadline) -> std::expected<void, ServiceError> {
                       // The date comes first because it alone can fail; a bad one returns before
                       // the name and description are changed.
                       TESSEL_TRY(deadline.date, read_date(date_text));
                       deadline.name = std::string(name);
                       deadline.description = std::string(description);
                       return {};
                     });
}

std::expected<domain::Deadline, ServiceError> DeadlineService::set_done(std::string_view id,
                                                                        bool done) const {
  TESSEL_TRY(domain::Deadline stored, services_.repositories().deadlines().set_done(id, done));
  return stored;
}

std::expected<void, ServiceError> DeadlineService::delete_(std::string_view id) const {
  const store::DeadlineRepository& deadlines = services_.repositories().deadlines();
  // The deadline's project is read first, as the deleted file can no longer tell it. A damaged
  // file can still be deleted; its project then cannot be told and keeps its value.
  std::optional<std::string> project_id;
  if (auto deadline = deadlines.get_by_id(id)) {
    project_id = std::move(deadline->project_id);
  } else if (deadline.error().is<store::StoreError::NotFound>()) {
    return std::unexpected(std::move(deadline).error());
  }
  // The record goes first and the references to it after. An error from a later step therefore
  // does not mean that the deadline still exists.
  TESSEL_TRY_VOID(deadlines.delete_(id));
  TESSEL_TRY_VOID(TaskService(services_).clear_deadline_reference(id));
  // Without the project's id there is no project to tell, and the deletion counts as done.
  if (!project_id) return {};
  return ProjectService(services_).forget_deadline(*project_id, id);
}

std::expected<std::string, ServiceError> DeadlineService::deadline_project(
    std::string_view id) const {
  TESSEL_TRY(domain::Deadline deadline, services_.repositories().deadlines().get_by_id(id));
  // A member of a local is not moved by a plain return, so the move is written out to save a copy.
  return std::move(deadline.project_id);
}

}  // namespace tessel::service
