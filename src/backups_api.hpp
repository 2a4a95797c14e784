// The work of the backup commands: the zip backups of the data folder that lie in the backups
// folder. It finds that folder from the settings (read afresh every call), lists its archives
// newest first, makes, renames, deletes and restores them. A name the page sends must be one path
// element ending in ".zip", so no call reaches beyond the backups folder; a rename never replaces
// another archive, and a restore waits for any running migration and first keeps the data folder
// as it stands in an archive of its own.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "state/app_state.hpp"
#include "tessel/dto/data.hpp"

namespace tessel::backups_api {

// Returns the backups folder: "backupsDir" of the settings with the defaults applied, or the
// settings' error text.
[[nodiscard]] std::expected<std::string, std::string> backups_dir(const state::AppState& state);

// Returns every archive of the backups folder (no folders; names ending in exactly ".zip"),
// newest first by the time its manifest gives (its modification time when it gives none, the
// zero time when that does not read as a time), then by name; none when the folder is missing.
[[nodiscard]] std::expected<std::vector<dto::data::BackupInfoDto>, std::string> list(
    const state::AppState& state);

// Writes a new archive of the data folder into the backups folder (made when missing) and returns
// its file name, "backup-YYYYMMDD-HHMMSS.zip" from the clock's local time.
[[nodiscard]] std::expected<std::string, std::string> create(const state::AppState& state);

// Removes the archive `filename` of the backups folder.
[[nodiscard]] std::expected<void, std::string> delete_backup(const state::AppState& state,
                                                             std::string filename);

// Gives the archive `old_filename` the name `new_filename`, with ".zip" appended unless it ends in
// exactly ".zip"; refused with the system's "File exists" text when that name is taken.
[[nodiscard]] std::expected<void, std::string> rename(const state::AppState& state,
                                                      std::string old_filename,
                                                      std::string new_filename);

// Returns the path of `filename` in `folder` when it is a backup name, else "invalid backup
// filename: {quoted name}".
[[nodiscard]] std::expected<std::string, std::string> resolve(std::string_view folder,
                                                              std::string_view filename);

// Replaces the data folder's content with the archive `filename` after checking its manifest, and
// records the archive's data version in the settings. Holds the migration lock throughout the
// change, and keeps the folder as it was in an archive in its "_backup" folder first.
[[nodiscard]] std::expected<void, std::string> restore(state::AppState& state,
                                                       std::string filename);

}  // namespace tessel::backups_api
