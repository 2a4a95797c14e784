/*
 * Keeps statuses as named records in one folder, leaving the work to the shared `named_records`
 * functions. Each call passes the file system, folder and lock, so no method here takes `lock_`
 * itself; a method that needs several steps as one would have to take that into account.
 */
#include "tessel/store/statuses.hpp"

#include "named_records.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"

namespace tessel::store {

std::expected<Statuses, StoreError> Statuses::open(std::string folder,
                                                   std::shared_ptr<ids::Ids> ids,
                                                   file::FileSystem& file_system) {
  // A folder that cannot be made fails the opening, and no store is returned.
  TESSEL_TRY_VOID(fs::ensure_dir(file_system, folder));
  return Statuses(std::move(folder), std::move(ids), file_system);
}

std::expected<std::vector<domain::Status>, StoreError> Statuses::list_all() const {
  // The filter accepts every status, so only the order is particular to this kind.
  return named_records::list<domain::Status>(
      *file_system_, folder_, lock_, [](const domain::Status&) { return true; },
      order::sort_statuses);
}

std::expected<domain::Status, StoreError> Statuses::create(domain::Status status) const {
  // The id source is passed along only here, since renaming and deleting are given an existing id.
  return named_records::create(*file_system_, folder_, lock_, *ids_, std::move(status));
}

std::expected<void, StoreError> Statuses::rename(std::string_view id, std::string_view name) const {
  return named_records::rename<domain::Status>(*file_system_, folder_, lock_, id, name);
}

std::expected<void, StoreError> Statuses::delete_(std::string_view id) const {
  return named_records::delete_(*file_system_, folder_, lock_, id);
}

}  // namespace tessel::store
