// Zip backups of the data folder. A backup is one archive holding every file of the data folder
// and, last, "manifest.json", which records the data version of those files and when the archive
// was made. It never holds the backups folder (wherever it lies), a folder named "_backup", what
// stays in place through a restore (the settings file with its kept copies and temporary files,
// the app's own work), nor anything a restore would refuse; a symbolic link to a file inside the
// data folder is archived with that file's content. What no archive can hold (see walk.hpp) fails
// the backup with a text that names the entry and why, so that the person can move it away: a
// backup never succeeds having left something out. The same writer makes the user's backups and
// the safety archives a migration or a restore keeps in the backups folder. Archives are read in
// two independent ways, our own central-directory reader and the zip library, and only an archive
// on which both agree is trusted.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// A manifest: its members by key, in byte order.
using Manifest = gocompat::json::GoAny::Object;

// The folder of the data folder that backups leave out and restores neither replace nor enter
// (where earlier versions kept their safety archives).
inline constexpr std::string_view kKeptFolder = "_backup";
// How the names of archives begin: the user's backups, and the safety archives kept before a
// restore and before a migration.
inline constexpr std::string_view kBackupPrefix = "backup";
inline constexpr std::string_view kBeforeRestorePrefix = "before-restore";
inline constexpr std::string_view kBeforeMigrationPrefix = "before-migration";
// The most parts an entry name may have, and the most bytes: what a backup archives and a
// restore accepts.
inline constexpr std::size_t kDeepestEntry = 128;
inline constexpr std::size_t kLongestEntryName = 4096;
// The name of the manifest entry.
inline constexpr std::string_view kManifestName = "manifest.json";

// Writes a new archive of the context's data folder into `target_dir` (created with mode 0700
// when missing) and returns its full path. The archive is named from one reading of `clock`
// (archive_name with `prefix`), written 0600 under a temporary name in the target folder, synced
// and renamed into place without replacing anything, so an archive of that name is always whole
// and never another's: when the name is taken, "-2", "-3", ... go before ".zip". A failure
// leaves no archive and no temporary file behind.
[[nodiscard]] std::expected<std::string, Error> backup(const Context& context,
                                                       std::string_view target_dir,
                                                       const Manifest& manifest,
                                                       const clock::Clock& clock,
                                                       std::string_view prefix = kBackupPrefix);

// Refuses, with Error::Invalid on `backups_dir` naming the data folder too, a backups folder that
// is the context's data folder itself (by its path, or by its identity on disk when both exist):
// there a restore would trade every archive out with the folder's content. Refuses too, naming
// it, a backups folder that is or lies in one of the data folder's work names (is_work_name), by
// its path as written or as resolved on disk: the app removes those folders with what they hold.
// backup() refuses such a folder before it writes anything, and so do the backup catalogue's
// restore and the choice of the backups folder.
[[nodiscard]] std::expected<void, Error> check_backups_folder(const Context& context,
                                                              std::string_view backups_dir);

// Returns "{prefix}-YYYYMMDD-HHMMSS.zip" for `time` in its own zone offset.
std::string archive_name(const time::GoTime& time, std::string_view prefix = kBackupPrefix);

// Returns the manifest {"createdAt": time in RFC 3339 without fraction, "dataVersion": version}.
Manifest manifest(const time::GoTime& created_at, std::int64_t data_version);

// An archive's entry names, on which both listings agree, and its manifest (none when it has
// none, or its manifest is the JSON null).
struct Inspected {
  std::vector<std::string> names;
  std::optional<Manifest> manifest;
};

// Checks the archive at `archive_path` (both listings must agree) and returns its names and
// manifest.
[[nodiscard]] std::expected<Inspected, Error> inspect(file::FileSystem& file_system,
                                                      std::string_view archive_path);

// Checks the archive at `archive_path` (both listings must agree) and returns its manifest, or
// none when it has none (or its manifest is the JSON null).
[[nodiscard]] std::expected<std::optional<Manifest>, Error> read_manifest(
    file::FileSystem& file_system, std::string_view archive_path);

// Returns the manifest's "dataVersion" when it is a number, cut toward zero and held within the
// signed 64-bit range (NaN gives 0); none otherwise.
std::optional<std::int64_t> manifest_version(const Manifest& manifest);

// Returns the manifest's "createdAt" when it is a string.
std::optional<std::string> manifest_created_at(const Manifest& manifest);

}  // namespace tessel::migration::backup
