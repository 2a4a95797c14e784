// Restoring the data folder from a backup archive, all or nothing. A restore refuses before it
// changes anything: it lists the entry names with our own central-directory reader, checks every
// name (no way out of the data folder, nothing that would land on what the folder keeps in place,
// nothing a backup could not archive again: UTF-8 names, at most 4096 bytes and 128 parts, no part
// longer than 255 bytes), requires the zip library to list the same entries, and refuses an
// archive that would unpack to more than a set total. It then keeps the folder as it stands in a
// safety archive when asked, unpacks the archive into a staging folder inside the data folder,
// checking each entry's size and checksum, makes it durable and trades it in (folder_trade.hpp); a
// failure or a kill at any moment leaves the old content or the new one, whole. What stays in
// place (the "_backup" folder, the settings file with its kept copies, the app's own work) stays,
// and a backups folder inside the data folder carries over.
//
// Nothing in the data folder is removed unless an archive holds it: what the safety archive
// cannot hold (see walk.hpp), and every nested "_backup" folder, is moved into a kept-aside folder
// in the backups folder (or in "_backup" when the backups folder lies on another file system),
// which the restore names. A restore without a safety archive (a migration's rollback, whose
// archive was made moments before) moves the same entries aside.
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
// How the names of kept-aside folders begin.
inline constexpr std::string_view kKeptAsidePrefix = "kept-aside";

// Records a data version in the settings, or returns the text of the failure.
using VersionRecorder = std::function<std::expected<void, std::string>(std::int64_t)>;

struct RestoreOptions {
  // The backups folder: where the safety archive and the kept-aside folder go, and, when it lies
  // inside the data folder, a folder that the new data folder keeps and that no entry may reach.
  std::string backups_dir{};
  // Names the safety archive and the kept-aside folder; without one a kept-aside folder is
  // named "kept-aside".
  const clock::Clock* clock = nullptr;
  // When set (with a clock), the data folder as it stands is first archived into the backups
  // folder (named with `safety_prefix`, with a manifest of `safety_data_version`), after the
  // archive passed every check; a failure after that names the safety archive.
  bool safety_archive = false;
  std::int64_t safety_data_version = 0;
  std::string_view safety_prefix = kBeforeRestorePrefix;
  // The version the caller records once the restore is done (then calling finish_restore); kept
  // in the journal so that recovery records it when the restore was cut short.
  std::optional<std::int64_t> version{};
  // Records the version of a restore found interrupted (see recover_interrupted).
  VersionRecorder record_version{};
  // The most the archive may unpack to.
  std::uint64_t size_limit = kRestoreSizeLimit;
};

// What a restore did.
struct Restored {
  // The archive's manifest; none when it has none.
  std::optional<Manifest> manifest;
  // The safety archive, when one was made.
  std::optional<std::string> safety_archive;
  // The folder where what no archive holds was moved, when anything was.
  std::optional<std::string> kept_aside;
};

// Checks the entry names of the archive at `archive_path` (for errors) before anything else:
// the first name refused gives Error::Archive "cannot restore the entry {name}: {reason}".
// `backups_folder` is the backups folder's path inside the data folder, if it lies there.
[[nodiscard]] std::expected<void, Error> check_tree(
    const Context& context, std::string_view archive_path, const std::vector<std::string>& names,
    const std::optional<std::string>& backups_folder = std::nullopt);

// Returns the backups folder's path relative to the context's data folder when it lies inside it.
[[nodiscard]] std::optional<std::string> backups_inside(const Context& context,
                                                        std::string_view backups_dir);

// Replaces the content of the context's data folder with the archive's files. An interrupted
// restore found first is finished or rolled back (recover_interrupted); one that cannot be is
// refused, but by a restore with a safety archive, which sets its work folder aside into its
// kept-aside folder just before it trades the new content in. Entries under "lost+found" or one
// of the app's work names (is_work_name), which no backup archives, are passed over, each with a
// line on standard error. With `options.version`
// set, the caller records that version and then calls finish_restore.
[[nodiscard]] std::expected<Restored, Error> restore(const Context& context,
                                                     std::string_view archive_path,
                                                     const RestoreOptions& options = {});

// Finds a restore cut short (by a kill, a power cut or a failure) and rolls it back when its trade
// had not begun moving the new entries in, or finishes it, recording its version with
// `record_version`: what stands in the way of a new entry is moved into the kept-aside folder (an
// empty folder is removed), never replaced. The kept-aside folder its journal names is looked for
// in `backups_dir` (the backups folder of the settings). It also moves into the data folder the
// mark of a migration cut short that earlier versions kept beside it, so the next run puts that
// folder back first. Start-up runs it before the stores open; every migration runs it first.
[[nodiscard]] std::expected<void, Error> recover_interrupted(
    const Context& context, const VersionRecorder& record_version,
    const std::optional<std::string>& backups_dir = std::nullopt);

// A restore cut short that stands in the data folder: while it does, the folder holds neither the
// old content nor the new one whole, and nothing may read or write records.
struct Unfinished {
  // Why its journal cannot be used; empty when it can.
  std::string problem;
  // Whether its journal can be read, so that finishing it can be tried.
  bool readable = true;
};

// Returns the restore cut short in the context's data folder, or none.
[[nodiscard]] std::optional<Unfinished> unfinished_restore(const Context& context);

// Leaves the data folder as it stands and moves the work folder of the restore cut short there,
// journal and all, into a new kept-aside folder (made as a restore makes one, from
// `options.backups_dir` and `options.clock`); returns the path it now has. Refused when no restore
// was cut short.
[[nodiscard]] std::expected<std::string, Error> set_unfinished_aside(const Context& context,
                                                                     const RestoreOptions& options);

// Ends a restore whose version the caller has recorded.
[[nodiscard]] std::expected<void, Error> finish_restore(const Context& context);

}  // namespace tessel::migration::backup
