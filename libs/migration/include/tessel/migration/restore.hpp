// Restoring the data folder from a backup archive, all or nothing. A restore refuses before it
// changes anything: it lists the entry names with our own central-directory reader, checks every
// name (no way out of the data folder, nothing a backup could not archive again: UTF-8 names, at
// most 4096 bytes and 128 parts, no part longer than 255 bytes), requires the zip library to list
// the same entries, and refuses an archive that would unpack to more than a set total. It then
// unpacks into a staging folder beside the data folder, checking each entry's size and checksum,
// makes it complete and durable, and trades it with the data folder in one rename
// (data_folder.hpp); a failure or a kill at any moment leaves the old folder or the new one, whole.
// The "_backup" folder, a backups folder inside the data folder and the settings file with its
// kept copies carry over from the folder as it was.
//
// Nothing it writes can land outside the data folder: every folder and file is opened relative
// to a handle of the staging folder without following symbolic links, files are created 0600 and
// folders 0700. It takes no lock of its own; the caller keeps it apart from migrations.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// The most an archive may unpack to, all entries together: 16 GiB. Far above any data folder of
// records and attachments, it keeps a small crafted archive from filling the disk.
inline constexpr std::uint64_t kRestoreSizeLimit = std::uint64_t{16} << 30;

// Records a data version in the settings, or returns the text of the failure.
using VersionRecorder = std::function<std::expected<void, std::string>(std::int64_t)>;

struct RestoreOptions {
  // The backups folder: where the safety archive goes, and, when it lies inside the data folder,
  // a folder that the new data folder keeps and that no entry may reach.
  std::string backups_dir{};
  // When set, the data folder as it stands is first archived into the backups folder (named with
  // `safety_prefix`, with a manifest of `safety_data_version` and this clock's time), after the
  // archive passed every check; a failure after that names the safety archive.
  const clock::Clock* safety_clock = nullptr;
  std::int64_t safety_data_version = 0;
  std::string_view safety_prefix = kBeforeRestorePrefix;
  // The version the caller records once the restore is done (then calling finish()); kept in the
  // journal so that recovery records it when the restore was cut short.
  std::optional<std::int64_t> version{};
  // Records the version of a restore found interrupted (see recover_interrupted).
  VersionRecorder record_version{};
  // The most the archive may unpack to.
  std::uint64_t size_limit = kRestoreSizeLimit;
};

// Checks the entry names of the archive at `archive_path` (for errors) before anything else:
// the first name refused gives Error::Archive "cannot restore the entry {name}: {reason}".
// `backups_folder` is the backups folder's path inside the data folder, if it lies there.
[[nodiscard]] std::expected<void, Error> check_tree(
    const Context& context, std::string_view archive_path, const std::vector<std::string>& names,
    const std::optional<std::string>& backups_folder = std::nullopt);

// Replaces the content of the context's data folder with the archive's files and returns the
// archive's manifest (none when it has none). An interrupted restore found first is finished or
// rolled back (recover_interrupted). With `options.version` set, the caller records that version
// and then calls finish_restore.
[[nodiscard]] std::expected<std::optional<Manifest>, Error> restore(
    const Context& context, std::string_view archive_path, const RestoreOptions& options = {});

// Finds a restore cut short (by a kill or a power cut) and rolls it back when the new folder was
// not yet traded in, or finishes it, recording its version with `record_version`. Start-up runs it
// before the stores open; every restore and migration runs it first.
[[nodiscard]] std::expected<void, Error> recover_interrupted(const Context& context,
                                                             const VersionRecorder& record_version);

// Ends a restore whose version the caller has recorded.
[[nodiscard]] std::expected<void, Error> finish_restore(const Context& context);

}  // namespace tessel::migration::backup
