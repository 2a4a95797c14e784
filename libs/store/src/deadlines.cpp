/*
 * Keeps each deadline as a JSON file inside a project's folder and serves lists, lookups and
 * changes from there. Lists and lookups take the lock shared and go through the cache; changes
 * take it exclusively. A change first finds the stored record by id, which also yields the path to
 * write back to.
 */
#include "tessel/store/deadlines.hpp"

#include <iterator>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/project_dirs.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {

using Found = project_dirs::Found<domain::Deadline>;

std::expected<std::vector<domain::Deadline>, StoreError> Deadlines::list_by_project(
    std::string_view project_id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(
      std::vector<domain::Deadline> deadlines,
      project_dirs::read_project<domain::Deadline>(*file_system_, folder_, project_id, cache_));
  order::sort_deadlines(deadlines);
  return deadlines;
}

// Gathers the deadlines folder by folder and sorts once at the end, since the joined list follows
// folder names, not deadlines. A missing data folder gives an empty list, but a read error in a
// folder that can be examined fails the whole call.
std::expected<std::vector<domain::Deadline>, StoreError> Deadlines::list_all() const {
  const auto guard = lock_.read();
  auto folders = fs::top_level_dirs(*file_system_, folder_);
  if (!folders) {
    if (folders.error().is_not_found()) return std::vector<domain::Deadline>();
    return std::unexpected(StoreError::io(folder_, folders.error()));
  }
  std::vector<domain::Deadline> deadlines;
  for (const std::string& folder : *folders) {
    // A folder that cannot be examined is not a project and holds no deadline.
    if (!fs::can_be_examined(*file_system_, gocompat::filepath::join({folder_, folder}))) continue;
    TESSEL_TRY(std::vector<domain::Deadline> found, project_dirs::read_project<domain::Deadline>(
                                                        *file_system_, folder_, folder, cache_));
    deadlines.insert(deadlines.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
  }
  order::sort_deadlines(deadlines);
  return deadlines;
}

std::expected<domain::Deadline, StoreError> Deadlines::get_by_id(std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(Found found, project_dirs::find<domain::Deadline>(*file_system_, folder_, id, cache_));
  return std::move(found.record);
}

std::expected<domain::Deadline, StoreError> Deadlines::create(domain::Deadline deadline) const {
  // An id the caller has set is kept, while the creation time is replaced in any case. Both are
  // settled before the lock is taken, so it covers only the write.
  if (deadline.id.empty()) deadline.id = ids_->new_id();
  deadline.created_at = clock_->now();
  const auto guard = lock_.write();
  TESSEL_TRY_VOID(project_dirs::write_new(*file_system_, folder_, deadline));
  return deadline;
}

std::expected<domain::Deadline, StoreError> Deadlines::update(domain::Deadline deadline) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const Found found,
             project_dirs::find<domain::Deadline>(*file_system_, folder_, deadline.id, cache_));
  // The stored creation time and done flag win over the given ones: updating an open deadline with
  // done set to true leaves it open. Only set_done changes the flag.
  deadline.created_at = found.record.created_at;
  deadline.done = found.record.done;
  TESSEL_TRY_VOID(fs::write_json(*file_system_, found.path, deadline));
  return deadline;
}

std::expected<domain::Deadline, StoreError> Deadlines::set_done(std::string_view id,
                                                                bool done) const {
  const auto guard = lock_.write();
  // Finding and rewriting happen under one exclusive lock, so no other change through this store
  // can fall between them and be lost.
  TESSEL_TRY(Found found, project_dirs::find<domain::Deadline>(*file_system_, folder_, id, cache_));
  found.record.done = done;
  TESSEL_TRY_VOID(fs::write_json(*file_system_, found.path, found.record));
  return std::move(found.record);
}

std::expected<void, StoreError> Deadlines::delete_(std::string_view id) const {
  const auto guard = lock_.write();
  return project_dirs::remove_found<domain::Deadline>(*file_system_, folder_, id);
}

bool Deadlines::fill_held(std::string_view project_id, FillSteps& steps) const {
  // The lock is handed on untaken; taking it here would hold it for the whole fill.
  return fill_project_folder(cache_, lock_, *file_system_, folder_, project_id, steps);
}

}  // namespace tessel::store
