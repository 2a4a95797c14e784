// The backup catalogue: the zip backups of the data folder that lie in the backups folder. It finds
// that folder from the settings (read afresh every call), lists its archives newest first, makes,
// renames, deletes and restores them. A name from outside must be one path element ending in
// ".zip", so no call reaches beyond the backups folder; neither a rename nor a new archive ever
// replaces another archive, and a restore waits for any running migration and first keeps the data
// folder as it stands in an archive of its own ("before-restore-...zip") in the backups folder,
// where the listing shows it. The listing marks each archive that a restore would refuse.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/migration/catalogue_error.hpp"
#include "tessel/migration/environment.hpp"

namespace tessel::migration::catalogue {

// One archive of the backups folder as the listing gives it.
struct BackupInfo {
  // The file name, with U+FFFD for bytes that are not UTF-8.
  std::string filename;
  std::uint64_t size = 0;
  // When it was made, as its manifest gives it, else its modification time in RFC 3339; may be "".
  std::string created_at;
  // Why a restore of it would be refused before anything changes (it is no archive, the zip
  // library and our own reading disagree, its manifest gives no data version this build can
  // restore, or a name in it is refused); none when it passes those checks.
  std::optional<std::string> unrestorable{};
  bool operator==(const BackupInfo&) const = default;
};

// Returns the backups folder: "backupsDir" of the settings with the defaults applied, or the
// settings' error.
[[nodiscard]] std::expected<std::string, CatalogueError> backups_dir(
    const Environment& environment);

// Returns every archive of the backups folder (no folders; names ending in exactly ".zip"),
// newest first by the time its manifest gives (its modification time when it gives none, the
// zero time when that does not read as a time), then by name; none when the folder is missing.
[[nodiscard]] std::expected<std::vector<BackupInfo>, CatalogueError> list(
    const Environment& environment);

// Writes a new archive of the data folder into the backups folder (made when missing) and returns
// its file name, "backup-YYYYMMDD-HHMMSS.zip" from the clock's local time ("-2", "-3", ... before
// ".zip" when that name is taken).
[[nodiscard]] std::expected<std::string, CatalogueError> create(const Environment& environment);

// Removes the archive `filename` of the backups folder.
[[nodiscard]] std::expected<void, CatalogueError> delete_backup(const Environment& environment,
                                                                std::string_view filename);

// Gives the archive `old_filename` the name `new_filename`, with ".zip" appended unless it ends in
// exactly ".zip"; refused with the system's "File exists" error when that name is taken.
[[nodiscard]] std::expected<void, CatalogueError> rename(const Environment& environment,
                                                         std::string_view old_filename,
                                                         std::string_view new_filename);

// Returns the path of `filename` in `folder` when it is a backup name, else the InvalidName error.
[[nodiscard]] std::expected<std::string, CatalogueError> resolve(std::string_view folder,
                                                                 std::string_view filename);

// Replaces the data folder's content with the archive `filename` after checking its manifest, and
// records the archive's data version in the settings. Holds the migration lock throughout the
// change, and keeps the folder as it was in an archive in the backups folder first; what that
// archive cannot hold is moved into a kept-aside folder, whose path it returns (none when nothing
// was). Refuses, with nothing changed, an archive whose manifest gives no data version, or one
// that is not a whole number, below zero, or newer than this build's. A migration cut short ends
// with the restore, which replaces what it left.
[[nodiscard]] std::expected<std::optional<std::string>, CatalogueError> restore(
    const Environment& environment, std::string_view filename);

}  // namespace tessel::migration::catalogue
