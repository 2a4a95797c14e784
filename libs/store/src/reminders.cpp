/*
 * Keeps each reminder as one JSON file in a single flat folder, with the file's path derived from
 * the reminder's id. Reads hold the read side of `lock_` and changes hold its write side, so a
 * read-change-write runs as one step for users of the same lock. Changes to one reminder go
 * through `rewrite`, which takes no lock itself and counts on its caller to hold it. Listings are
 * sorted after reading, so their order does not come from the folder.
 */
#include "tessel/store/reminders.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store {

std::expected<Reminders, StoreError> Reminders::open(std::string folder,
                                                     std::shared_ptr<clock::Clock> clock,
                                                     std::shared_ptr<ids::Ids> ids,
                                                     file::FileSystem& file_system) {
  // The folder is made before the object exists, so an opened store starts with its folder in
  // place.
  TESSEL_TRY_VOID(fs::ensure_dir(file_system, folder));
  return Reminders(std::move(folder), std::move(clock), std::move(ids), file_system);
}

std::expected<std::vector<domain::Reminder>, StoreError> Reminders::list_all() const {
  const auto guard = lock_.read();
  TESSEL_TRY(std::vector<domain::Reminder> reminders,
             records::read_skipping<domain::Reminder>(*file_system_, folder_));
  order::sort_reminders(reminders);
  return reminders;
}

std::expected<domain::Reminder, StoreError> Reminders::get_by_id(std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(const std::string file, fs::record_path(folder_, id, fs::IdUse::kLookup));
  return fs::read_json<domain::Reminder>(*file_system_, file);
}

std::expected<domain::Reminder, StoreError> Reminders::create(domain::Reminder reminder) const {
  // An id given by the caller is kept and an empty one is replaced; `created_at` is overwritten in
  // both cases.
  if (reminder.id.empty()) reminder.id = ids_->new_id();
  reminder.created_at = clock_->now();
  // The path is built before the lock is taken, so a refused id returns without waiting for other
  // users of the store.
  TESSEL_TRY(const std::string file, fs::record_path(folder_, reminder.id, fs::IdUse::kCreate));
  const auto guard = lock_.write();
  TESSEL_TRY_VOID(fs::write_json(*file_system_, file, reminder));
  return reminder;
}

// The caller must already hold the write lock. The record is read afresh, handed to `change` and
// written back to the same path; without the lock, two callers could read the same state and the
// later write would lose the earlier change.
template <typename Change>
std::expected<void, StoreError> Reminders::rewrite(std::string_view id, Change change) const {
  TESSEL_TRY(const std::string file, fs::record_path(folder_, id, fs::IdUse::kLookup));
  TESSEL_TRY(domain::Reminder reminder, fs::read_json<domain::Reminder>(*file_system_, file));
  change(reminder);
  return fs::write_json(*file_system_, file, reminder);
}

std::expected<void, StoreError> Reminders::update(std::string_view id, std::string_view message,
                                                  const clock::GoTime& trigger_at) const {
  // Taken here and held until `rewrite` returns, covering both its read and its write.
  const auto guard = lock_.write();
  return rewrite(id, [&](domain::Reminder& reminder) {
    reminder.message = std::string(message);
    reminder.trigger_at = trigger_at;
  });
}

std::expected<void, StoreError> Reminders::set_dismissed(std::string_view id,
                                                         bool dismissed) const {
  const auto guard = lock_.write();
  return rewrite(id, [&](domain::Reminder& reminder) { reminder.dismissed = dismissed; });
}

std::expected<void, StoreError> Reminders::dismiss(std::string_view id) const {
  return set_dismissed(id, true);
}

std::expected<void, StoreError> Reminders::undismiss(std::string_view id) const {
  return set_dismissed(id, false);
}

std::expected<void, StoreError> Reminders::rehome_context(
    std::string_view context_id, const std::optional<std::string>& project_id) const {
  // An empty id selects nothing: it returns before the lock is taken or the folder is read.
  if (context_id.empty()) return {};
  const auto guard = lock_.write();
  TESSEL_TRY(std::vector<domain::Reminder> reminders,
             records::read_skipping<domain::Reminder>(*file_system_, folder_));
  std::erase_if(reminders, [&](const domain::Reminder& reminder) {
    return reminder.context_id != context_id;
  });
  // Sorting fixes the order of the writes, which decides which reminders have already moved if one
  // of them fails.
  order::sort_reminders(reminders);
  for (domain::Reminder& reminder : reminders) {
    // A reminder already in the right project is not written again. If the third of five writes
    // fails, the first two stay moved, and a repeated call skips them and goes on with the rest.
    if (reminder.project_id == project_id) continue;
    reminder.project_id = project_id;
    TESSEL_TRY(const std::string file, fs::record_path(folder_, reminder.id, fs::IdUse::kLookup));
    TESSEL_TRY_VOID(fs::write_json(*file_system_, file, reminder));
  }
  return {};
}

std::expected<void, StoreError> Reminders::delete_(std::string_view id) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string file, fs::record_path(folder_, id, fs::IdUse::kLookup));
  return records::remove_swallowing(*file_system_, file);
}

std::expected<void, StoreError> Reminders::delete_by_project(std::string_view project_id) const {
  // One write lock spans both the matching and the removals, so no reminder can be added through
  // this store in between.
  const auto guard = lock_.write();
  return records::remove_matching<domain::Reminder>(
      *file_system_, folder_,
      [&](const domain::Reminder& reminder) { return reminder.project_id == project_id; });
}

}  // namespace tessel::store
