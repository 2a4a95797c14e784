/*
 * Stores standups in a folder per project and holds each project to one standup per day. Lookups
 * by id search across projects with the help of `cache_`, while the lookup by day reads the
 * project's files directly. Public methods take `lock_` themselves, the read side for queries and
 * the write side for changes; `by_day` takes none, so that `create` can run it under the write
 * lock it already holds. Creating and saving nodes both stamp times from the store's clock.
 */
#include "tessel/store/standups.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/file/durable_remove.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/project_dirs.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {

// Reads the project's files one after another and returns the first with a matching day. The
// caller must hold the lock. A file that cannot be read ends the search with its error: if the
// second of three files is broken and the third matches, the result is the error, not the standup.
std::expected<domain::Standup, StoreError> Standups::by_day(file::FileSystem& file_system,
                                                            std::string_view root,
                                                            std::string_view project_id,
                                                            const domain::Day& day) {
  TESSEL_TRY(const std::string folder,
             fs::project_kind_dir(root, project_id, project_dirs::kKindFolder<domain::Standup>,
                                  fs::IdUse::kLookup));
  TESSEL_TRY(const std::optional<std::vector<std::string>> files,
             fs::entity_files(file_system, folder));
  // A project without a standup folder has no standup for the day, which is the same answer as a
  // folder without a match.
  if (!files) return std::unexpected(StoreError::not_found());
  for (const std::string& file : *files) {
    TESSEL_TRY(domain::Standup standup, fs::read_json<domain::Standup>(file_system, file));
    if (standup.day == day) return standup;
  }
  return std::unexpected(StoreError::not_found());
}

std::expected<std::vector<domain::Standup>, StoreError> Standups::list_by_project(
    std::string_view project_id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(std::vector<domain::Standup> standups,
             project_dirs::read_project<domain::Standup>(
                 *file_system_, folder_, project_id, cache_, {},
                 project_dirs::CopyLeavingOut<&domain::Standup::nodes>{}));
  order::sort_standups(standups);
  return standups;
}

std::expected<std::vector<domain::Standup>, StoreError> Standups::list_mentioning(
    std::string_view project_id, const MentionFilter<domain::Standup>& keep) const {
  const auto guard = lock_.read();
  TESSEL_TRY(std::vector<domain::Standup> standups,
             project_dirs::read_project<domain::Standup>(*file_system_, folder_, project_id, cache_,
                                                         keep));
  order::sort_standups(standups);
  return standups;
}

std::expected<domain::Standup, StoreError> Standups::get_by_id(std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(project_dirs::Found<domain::Standup> found,
             project_dirs::find<domain::Standup>(*file_system_, folder_, id, cache_));
  // The record is moved out of `found`, which is local and not used again.
  return std::move(found.record);
}

std::expected<domain::Standup, StoreError> Standups::get_by_day(std::string_view project_id,
                                                                const domain::Day& day) const {
  const auto guard = lock_.read();
  return by_day(*file_system_, folder_, project_id, day);
}

std::expected<domain::Standup, StoreError> Standups::create(domain::Standup standup) const {
  // The project picks the folder the record goes into, so a standup without one is refused before
  // an id or time is given out.
  if (standup.project_id.empty()) {
    return std::unexpected(StoreError::refused(domain::Refusal("a standup belongs to a project")));
  }
  if (standup.id.empty()) standup.id = ids_->new_id();
  standup.created_at = clock_->now();
  // Copied rather than read from the clock again, so a new standup has two equal times.
  standup.updated_at = standup.created_at;
  // Held from the day check through the write. If it were released in between, two calls for the
  // same day could both find it free.
  const auto guard = lock_.write();
  auto same_day = by_day(*file_system_, folder_, standup.project_id, standup.day);
  if (same_day) return std::unexpected(StoreError::already_exists());
  // Only NotFound means the day is free. Any other error leaves open whether an unread file holds
  // that day, so creation stops instead of risking a second standup.
  if (!same_day.error().is<StoreError::NotFound>()) {
    return std::unexpected(std::move(same_day).error());
  }
  TESSEL_TRY_VOID(project_dirs::write_new(*file_system_, folder_, standup));
  return standup;
}

std::expected<domain::NodeList, StoreError> Standups::save_nodes(std::string_view id,
                                                                 domain::NodeList nodes) const {
  const auto guard = lock_.write();
  TESSEL_TRY(project_dirs::Found<domain::Standup> found,
             project_dirs::find<domain::Standup>(*file_system_, folder_, id, cache_));
  // Only the nodes and `updated_at` change; the other fields are written back as they were found.
  found.record.nodes = std::move(nodes);
  found.record.updated_at = clock_->now();
  TESSEL_TRY_VOID(fs::write_json(*file_system_, found.path, found.record));
  // The nodes are handed back only after the write, which still needs them inside the record.
  return std::move(found.record.nodes);
}

std::expected<void, StoreError> Standups::delete_(std::string_view id) const {
  const auto guard = lock_.write();
  // Only the path is asked for here, as nothing in the record is needed to delete it.
  TESSEL_TRY(const std::string path,
             fs::find_across_projects(*file_system_, folder_,
                                      project_dirs::kKindFolder<domain::Standup>, id));
  if (auto removed = file::remove_durably(*file_system_, path); !removed) {
    // The file was found a moment ago, so its absence now means that something else removed it,
    // and the deletion counts as done. A not-found error about another path is still reported.
    if (removed.error().path == path && removed.error().source.is_not_found()) return {};
    return std::unexpected(StoreError(std::move(removed).error()));
  }
  return {};
}

bool Standups::fill_held(std::string_view project_id, FillSteps& steps) const {
  // The lock is passed on, not taken here, so `fill_project_folder` gets it together with the
  // cache it guards.
  return fill_project_folder(cache_, lock_, *file_system_, folder_, project_id, steps);
}

}  // namespace tessel::store
