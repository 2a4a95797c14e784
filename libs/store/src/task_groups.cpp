/*
 * Keeps task groups as named records in one folder, passing most work to the shared
 * `named_records` functions along with the lock they are to use. Reading a single group is the
 * exception: its path is worked out here and the lock is taken here. The two listings differ only
 * in their filter and share one order, so a project's groups appear in the same relative order as
 * in the full list.
 */
#include "tessel/store/task_groups.hpp"

#include "named_records.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"

namespace tessel::store {

std::expected<TaskGroups, StoreError> TaskGroups::open(std::string folder,
                                                       std::shared_ptr<ids::Ids> ids,
                                                       file::FileSystem& file_system) {
  TESSEL_TRY_VOID(fs::ensure_dir(file_system, folder));
  // Reached only once the folder is in place.
  return TaskGroups(std::move(folder), std::move(ids), file_system);
}

std::expected<std::vector<domain::TaskGroup>, StoreError> TaskGroups::list_all() const {
  return named_records::list<domain::TaskGroup>(
      *file_system_, folder_, lock_, [](const domain::TaskGroup&) { return true; },
      order::sort_task_groups);
}

std::expected<std::vector<domain::TaskGroup>, StoreError> TaskGroups::list_by_project(
    std::string_view project_id) const {
  return named_records::list<domain::TaskGroup>(
      *file_system_, folder_, lock_,
      [&](const domain::TaskGroup& group) { return group.project_id == project_id; },
      order::sort_task_groups);
}

std::expected<domain::TaskGroup, StoreError> TaskGroups::get_by_id(std::string_view id) const {
  // `read_or_not_found` is given no lock, so it is held here around the read.
  const auto guard = lock_.read();
  TESSEL_TRY(const std::string file, fs::record_path(folder_, id, fs::IdUse::kLookup));
  return named_records::read_or_not_found<domain::TaskGroup>(*file_system_, file);
}

std::expected<domain::TaskGroup, StoreError> TaskGroups::create(domain::TaskGroup group) const {
  // The group is moved in, and the result is the record as `named_records::create` returns it.
  return named_records::create(*file_system_, folder_, lock_, *ids_, std::move(group));
}

std::expected<void, StoreError> TaskGroups::rename(std::string_view id,
                                                   std::string_view name) const {
  // Works by id, so the group's file is found without knowing its old name.
  return named_records::rename<domain::TaskGroup>(*file_system_, folder_, lock_, id, name);
}

std::expected<void, StoreError> TaskGroups::delete_(std::string_view id) const {
  return named_records::delete_(*file_system_, folder_, lock_, id);
}

}  // namespace tessel::store
