// The work of the backup commands over the application state: the backup catalogue of the data
// folder (see migration::catalogue), with its listing turned into the page's transfer records.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "command/native_pickers.hpp"
#include "tessel/dto/data.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::backups_api {

// Returns every archive of the backups folder, newest first.
[[nodiscard]] std::expected<std::vector<dto::data::BackupInfoDto>, CommandError> list(
    state::AppState& state);

// Writes a new archive of the data folder into the backups folder and returns its file name.
[[nodiscard]] std::expected<dto::Text, CommandError> create(state::AppState& state);

// Removes the archive `filename` of the backups folder.
[[nodiscard]] std::expected<void, CommandError> delete_backup(state::AppState& state,
                                                              std::string filename);

// Gives the archive `old_filename` the name `new_filename` (".zip" appended when missing), never
// replacing another archive.
[[nodiscard]] std::expected<void, CommandError> rename(state::AppState& state,
                                                       std::string old_filename,
                                                       std::string new_filename);

// Replaces the data folder's content with the archive `filename` and records its data version.
// Returns the folder where what the safety archive could not hold was moved, when anything was.
[[nodiscard]] std::expected<std::optional<dto::Text>, CommandError> restore(state::AppState& state,
                                                                            std::string filename);

// Returns the restore cut short that stands in the data folder, or none: while one stands, every
// command that touches records is refused until it is finished or another backup is restored.
[[nodiscard]] std::expected<std::optional<dto::data::UnfinishedRestoreDto>, CommandError>
unfinished_restore(state::AppState& state);

// Finishes (or rolls back) the restore cut short in the data folder, as every start tries to;
// what stands in the way of its new content is moved into its kept-aside folder.
[[nodiscard]] std::expected<void, CommandError> finish_restore(state::AppState& state);

// Leaves the data folder as it stands and sets the work folder of the restore cut short there,
// journal and all, aside into a kept-aside folder of the backups folder; returns its path.
[[nodiscard]] std::expected<dto::Text, CommandError> set_restore_journal_aside(
    state::AppState& state);

// Asks for one folder with the title "Select backups folder"; the empty text when the person
// cancels.
[[nodiscard]] std::expected<dto::Text, CommandError> pick_backups_folder(AppHandle& app);

// Records `path` as the folder where backups go.
[[nodiscard]] std::expected<void, CommandError> save_backups_dir(state::AppState& state,
                                                                 std::string path);

}  // namespace tessel::backups_api
