/*
 * Lists, creates, renames and deletes statuses through their repository. New names pass through
 * `required_name` first, and a name it refuses never reaches the repository.
 */
#include "tessel/service/statuses.hpp"

#include "tessel/base/expected.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {

std::expected<std::vector<domain::Status>, ServiceError> StatusService::list() const {
  TESSEL_TRY(std::vector<domain::Status> statuses, services_.repositories().statuses().list_all());
  return statuses;
}

std::expected<domain::Status, ServiceError> StatusService::create(std::string_view name) const {
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyName));
  TESSEL_TRY(domain::Status status, services_.repositories().statuses().create(
                                        domain::Status{.id = {}, .name = std::move(trimmed)}));
  return status;
}

std::expected<void, ServiceError> StatusService::rename(std::string_view id,
                                                        std::string_view name) const {
  TESSEL_TRY(const std::string trimmed, required_name(name, kEmptyName));
  TESSEL_TRY_VOID(services_.repositories().statuses().rename(id, trimmed));
  return {};
}

std::expected<void, ServiceError> StatusService::delete_(std::string_view id) const {
  // The status goes first and the tasks that refer to it are cleared second: if the delete fails,
  // no task is touched. An error from the clearing is still returned, though the status is gone by
  // then.
  TESSEL_TRY_VOID(services_.repositories().statuses().delete_(id));
  return TaskService(services_).clear_status_reference(id);
}

}  // namespace tessel::service
