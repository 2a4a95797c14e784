/*
 * Runs the backup operations against the migration environment taken from the application state.
 * Listing, creating, deleting, renaming and restoring go to the catalogue, and results are
 * converted for the page. A restore that was cut short has its own path: one function reports it,
 * and two others finish it or set its journal aside. Those two take the replacing hold on the
 * folder's lock while they work, have the state look for the journal again, then take the sharing
 * hold and ask whether the records are still refused.
 */
#include "commands/backups/backups_api.hpp"

#include <utility>

#include "command/command_error.hpp"
#include "command/pickers.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/catalogue.hpp"
#include "tessel/migration/folder_gate.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/settings/config.hpp"

namespace tessel::backups_api {

namespace catalogue = migration::catalogue;

namespace {

// Returns the outcome with its text written as the page writes texts.
template <typename Error>
std::expected<dto::Text, CommandError> as_text(std::expected<std::string, Error> outcome) {
  // `CommandError` is built explicitly, so the helper accepts any error type it can be constructed
  // from.
  if (!outcome) return std::unexpected(CommandError(std::move(outcome).error()));
  return dto::Text(std::move(*outcome));
}

}  // namespace

std::expected<std::vector<dto::data::BackupInfoDto>, CommandError> list(state::AppState& state) {
  auto listed = catalogue::list(state.migration_environment());
  if (!listed) return std::unexpected(std::move(listed).error());
  std::vector<dto::data::BackupInfoDto> infos;
  infos.reserve(listed->size());
  // The reference is mutable so that the texts can be moved out of the listing, which is dropped
  // afterwards. The order of the listing is kept.
  for (catalogue::BackupInfo& one : *listed) {
    // Stays empty for an archive that the catalogue gives no such reason for.
    std::optional<dto::Text> unrestorable;
    if (one.unrestorable) unrestorable = dto::Text(std::move(*one.unrestorable));
    infos.push_back(dto::data::BackupInfoDto{.filename = std::move(one.filename),
                                             .size = one.size,
                                             .created_at = std::move(one.created_at),
                                             .unrestorable = std::move(unrestorable)});
  }
  return infos;
}

std::expected<dto::Text, CommandError> create(state::AppState& state) {
  return as_text(catalogue::create(state.migration_environment()));
}

std::expected<void, CommandError> delete_backup(state::AppState& state, std::string filename) {
  return catalogue::delete_backup(state.migration_environment(), filename);
}

std::expected<void, CommandError> rename(state::AppState& state, std::string old_filename,
                                         std::string new_filename) {
  return catalogue::rename(state.migration_environment(), old_filename, new_filename);
}

std::expected<std::optional<dto::Text>, CommandError> restore(state::AppState& state,
                                                              std::string filename) {
  // The restore looks for a journal it left before it lets go of the folder.
  auto kept_aside = catalogue::restore(state.migration_environment(), filename);
  if (!kept_aside) {
    // The failure is noted in the state before the next line moves the error away.
    state.note_restore_failure(kept_aside.error().display());
    return std::unexpected(std::move(kept_aside).error());
  }
  // The outer layer is the error and the inner one an optional text: nothing kept aside is a
  // success without a value.
  if (!*kept_aside) return std::nullopt;
  return dto::Text(std::move(**kept_aside));
}

std::expected<std::optional<dto::data::UnfinishedRestoreDto>, CommandError> unfinished_restore(
    state::AppState& state) {
  auto cut_short = state.restore_cut_short();
  // No interrupted restore is a normal answer, given as a success without a value.
  if (!cut_short) return std::nullopt;
  return dto::data::UnfinishedRestoreDto{.problem = dto::Text(std::move(cut_short->problem)),
                                         .journal_readable = cut_short->readable};
}

std::expected<void, CommandError> finish_restore(state::AppState& state) {
  migration::Environment environment = state.migration_environment();
  // The folder is looked up before the lock is taken, so a failure here leaves both the lock and
  // the journal untouched.
  auto folder = catalogue::backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  {
    // The inner block ends this hold before the sharing hold is taken on the same lock below.
    const auto replacing = migration::replace_folder(environment.migration_lock);
    auto finished = migration::backup::recover_interrupted(
        environment.context, migration::version_recorder(environment.settings), *folder);
    // Runs before the outcome is examined, so the state looks again after a failed recovery as
    // well as a finished one, still under the replacing hold.
    state.look_for_restore_journal();
    if (!finished) {
      state.note_restore_failure(finished.error().display());
      return std::unexpected(std::move(finished).error());
    }
  }
  const auto sharing = migration::share_folder(environment.migration_lock);
  // A finished recovery is not enough for success: if the state still refuses the records, its
  // text becomes the error. The sharing hold is taken before the question and lasts until the
  // function returns.
  if (auto refusal = state.records_refusal())
    return std::unexpected(CommandError::refused(*refusal));
  return {};
}

std::expected<dto::Text, CommandError> set_restore_journal_aside(state::AppState& state) {
  migration::Environment environment = state.migration_environment();
  auto folder = catalogue::backups_dir(environment);
  if (!folder) return std::unexpected(std::move(folder).error());
  // Declared outside the block so that the text outlives the replacing hold and can be returned at
  // the end.
  std::string aside;
  {
    const auto replacing = migration::replace_folder(environment.migration_lock);
    // The options carry the clock by address, so `environment` is kept in a local that outlives
    // the call.
    auto set_aside = migration::backup::set_unfinished_aside(
        environment.context,
        migration::backup::RestoreOptions{.backups_dir = *folder, .clock = &environment.clock});
    state.look_for_restore_journal();
    if (!set_aside) return std::unexpected(std::move(set_aside).error());
    aside = std::move(*set_aside);
  }
  const auto sharing = migration::share_folder(environment.migration_lock);
  if (auto refusal = state.records_refusal())
    return std::unexpected(CommandError::refused(*refusal));
  // Bytes that are not valid UTF-8 are replaced so that the result can go to the page as text.
  return dto::Text(base::utf8::replace_invalid_sequences(aside));
}

std::expected<dto::Text, CommandError> pick_backups_folder(AppHandle& app) {
  return as_text(commands::pick_folder_titled(app, "Select backups folder"));
}

std::expected<void, CommandError> save_backups_dir(state::AppState& state, std::string path) {
  // The folder is checked before the settings are changed, so a refused path leaves the saved one
  // in place.
  if (auto checked =
          migration::backup::check_backups_folder(state.migration_environment().context, path);
      !checked) {
    return std::unexpected(
        CommandError(migration::CatalogueError::migration(std::move(checked).error())));
  }
  // `path` is moved only here, after the check has finished with it.
  auto saved = state.settings().update(
      [&path](settings::Config& config) { config.backups_dir = std::move(path); });
  if (!saved) return std::unexpected(std::move(saved).error());
  return {};
}

}  // namespace tessel::backups_api
