// Reminders, the store of every reminder, with or without a project, one file per reminder in the
// global reminder folder. Beside the plain record operations it keeps reminders in step with the
// records they refer to: moving a context's reminders to another project, removing a project's
// reminders, and setting the dismissed flag. Lists and the bulk changes are lenient: a reminder
// file that cannot be read or decoded is left out, named on standard error, and stays on disk.
// Safe to share between threads: lists and lookups take the store's lock
// shared, every change takes it exclusively for its whole read-modify-write.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"

namespace tessel::store {

class Reminders final : private StoreBase, public ReminderRepository {
 public:
  // Returns the store over `folder`, creating it and its missing parents (mode 0700).
  [[nodiscard]] static std::expected<Reminders, StoreError> open(
      std::string folder, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
      file::FileSystem& file_system);

  // Returns every reminder that can be read, by trigger time, then id.
  [[nodiscard]] std::expected<std::vector<domain::Reminder>, StoreError> list_all() const override;
  [[nodiscard]] std::expected<domain::Reminder, StoreError> get_by_id(
      std::string_view id) const override;
  // Writes the reminder with a new id when it has none and the clock's time as its creation
  // time; one of the same id is replaced. Returns it as written.
  [[nodiscard]] std::expected<domain::Reminder, StoreError> create(
      domain::Reminder reminder) const override;
  // Replaces the stored reminder's message and trigger time; nothing else changes.
  [[nodiscard]] std::expected<void, StoreError> update(
      std::string_view id, std::string_view message,
      const clock::GoTime& trigger_at) const override;
  // Sets the stored reminder's dismissed flag (rewriting it even when the flag is already so).
  [[nodiscard]] std::expected<void, StoreError> set_dismissed(std::string_view id,
                                                              bool dismissed) const;
  [[nodiscard]] std::expected<void, StoreError> dismiss(std::string_view id) const override;
  [[nodiscard]] std::expected<void, StoreError> undismiss(std::string_view id) const override;
  // Gives every readable reminder whose context id is `context_id` the project `project_id` (or
  // none), rewriting only those whose project changes, in list order; the first write failure
  // ends the call. An empty context id changes nothing and reads nothing.
  [[nodiscard]] std::expected<void, StoreError> rehome_context(
      std::string_view context_id, const std::optional<std::string>& project_id) const override;
  // Removes the reminder's file; StoreError::NotFound when there is none.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;
  // Removes every readable reminder whose project id is `project_id`; reminders without a
  // project and damaged files stay.
  [[nodiscard]] std::expected<void, StoreError> delete_by_project(
      std::string_view project_id) const override;

 private:
  Reminders(std::string folder, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
            file::FileSystem& file_system)
      : StoreBase(std::move(folder), std::move(clock), std::move(ids), file_system) {}

  // Reads the stored reminder `id`, lets `change` alter it and writes it back; the caller holds
  // the lock exclusively.
  template <typename Change>
  std::expected<void, StoreError> rewrite(std::string_view id, Change change) const;
};

}  // namespace tessel::store
