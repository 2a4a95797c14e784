// TaskGroups, the store of the task groups of all projects, one file per group in the global
// task-group folder. It stores what it is given: the services trim names and check that a group
// has a project. Lists are strict, while a lookup or rename of a group whose file cannot be read
// answers "not found". Safe to share between threads: lists and lookups take the store's lock
// shared, changes exclusively.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/task_group.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/lock.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::store {

class TaskGroups final : public TaskGroupRepository {
 public:
  // Returns the store over `folder`, creating it and its missing parents (mode 0700).
  [[nodiscard]] static std::expected<TaskGroups, StoreError> open(std::string folder,
                                                                  std::shared_ptr<ids::Ids> ids,
                                                                  file::FileSystem& file_system);

  // Returns every group by name, then id.
  [[nodiscard]] std::expected<std::vector<domain::TaskGroup>, StoreError> list_all() const override;
  // Returns the groups whose project id is `project_id` byte for byte, in the list_all order.
  [[nodiscard]] std::expected<std::vector<domain::TaskGroup>, StoreError> list_by_project(
      std::string_view project_id) const override;
  // Returns the group; StoreError::NotFound whenever its file cannot be read, whatever the cause.
  [[nodiscard]] std::expected<domain::TaskGroup, StoreError> get_by_id(
      std::string_view id) const override;
  // Writes the group (a new id when it has none; one of the same id is replaced) and returns it.
  [[nodiscard]] std::expected<domain::TaskGroup, StoreError> create(
      domain::TaskGroup group) const override;
  // Replaces the stored group's name with `name` as given; StoreError::NotFound whenever the
  // stored group cannot be read.
  [[nodiscard]] std::expected<void, StoreError> rename(std::string_view id,
                                                       std::string_view name) const override;
  // Removes the group's file; StoreError::NotFound when there is none.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

 private:
  TaskGroups(std::string folder, std::shared_ptr<ids::Ids> ids, file::FileSystem& file_system)
      : folder_(std::move(folder)), ids_(std::move(ids)), file_system_(&file_system) {}

  std::string folder_;
  std::shared_ptr<ids::Ids> ids_;
  file::FileSystem* file_system_;
  Lock lock_;
};

}  // namespace tessel::store
