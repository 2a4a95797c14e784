/*
 * Manages the task groups of projects, together with the references that tasks hold to them.
 * Deleting a group also clears it from the tasks, and deleting by project repeats that for each
 * group, so both paths leave through the same two steps.
 */
#include "tessel/service/task_groups.hpp"

#include "tessel/base/expected.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {

std::expected<std::vector<domain::TaskGroup>, ServiceError> TaskGroupService::list(
    std::string_view project_id) const {
  TESSEL_TRY(std::vector<domain::TaskGroup> groups,
             services_.repositories().task_groups().list_by_project(project_id));
  return groups;
}

std::expected<std::vector<domain::TaskGroup>, ServiceError> TaskGroupService::list_all() const {
  TESSEL_TRY(std::vector<domain::TaskGroup> groups,
             services_.repositories().task_groups().list_all());
  return groups;
}

std::expected<domain::TaskGroup, ServiceError> TaskGroupService::create(
    std::string_view project_id, std::string_view name) const {
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyName));
  // Checked after the name, so when both are bad the caller hears about the name.
  if (project_id.empty()) return std::unexpected(ServiceError::invalid("a group needs a project"));
  TESSEL_TRY(domain::TaskGroup group,
             services_.repositories().task_groups().create(domain::TaskGroup{
                 .id = {}, .project_id = std::string(project_id), .name = std::move(trimmed)}));
  return group;
}

std::expected<void, ServiceError> TaskGroupService::rename(std::string_view id,
                                                           std::string_view name) const {
  TESSEL_TRY(const std::string trimmed, required_name(name, kEmptyName));
  TESSEL_TRY_VOID(services_.repositories().task_groups().rename(id, trimmed));
  return {};
}

std::expected<void, ServiceError> TaskGroupService::delete_(std::string_view id) const {
  // The group is deleted before the tasks are cleared, so a failed delete leaves the tasks as they
  // were.
  TESSEL_TRY_VOID(services_.repositories().task_groups().delete_(id));
  return TaskService(services_).clear_group_reference(id);
}

std::expected<void, ServiceError> TaskGroupService::delete_by_project(
    std::string_view project_id) const {
  TESSEL_TRY(const std::vector<domain::TaskGroup> groups, list(project_id));
  // Goes through `delete_` so that task references are cleared too. The first error ends the loop,
  // and groups handled before it stay deleted. A project without groups succeeds.
  for (const domain::TaskGroup& group : groups) TESSEL_TRY_VOID(delete_(group.id));
  return {};
}

}  // namespace tessel::service
