// TaskGroupService, the named groups of a project's tasks. Deleting a group removes it from every
// task filed in it.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "tessel/domain/task_group.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

class TaskGroupService {
 public:
  explicit TaskGroupService(const Services& services) : services_(services) {}

  // Returns the project's groups by name, then id.
  [[nodiscard]] std::expected<std::vector<domain::TaskGroup>, ServiceError> list(
      std::string_view project_id) const;
  // Returns the groups of all projects.
  [[nodiscard]] std::expected<std::vector<domain::TaskGroup>, ServiceError> list_all() const;
  // Creates a group of `project_id` (not looked up) with the trimmed name; refuses an empty name
  // with "name cannot be empty", then an empty project with "a group needs a project".
  [[nodiscard]] std::expected<domain::TaskGroup, ServiceError> create(std::string_view project_id,
                                                                      std::string_view name) const;
  [[nodiscard]] std::expected<void, ServiceError> rename(std::string_view id,
                                                         std::string_view name) const;
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;
  // Deletes every group of the project as delete_ does, stopping at the first failure.
  [[nodiscard]] std::expected<void, ServiceError> delete_by_project(
      std::string_view project_id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
