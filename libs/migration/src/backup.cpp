/*
 * Writes the data folder into one zip archive in a backups folder. write_backup first refuses a
 * target that would clash with the data folder, then lets write_archive fill a temporary file: the
 * walked files, then the manifest, then a sync and close. Only a complete archive is renamed to
 * its final name, which comes from the clock, and the folder is synced after that. A failure
 * before the rename removes the temporary file again.
 */
#include "tessel/migration/backup.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include "opened_archive.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"
#include "walk.hpp"
#include "zip_file.hpp"

namespace tessel::migration::backup {
namespace {

using file::OsError;
using time::GoTime;

// The most names a backup tries for its archive before it gives up.
constexpr int kNameAttempts = 1000;

// Writes the whole archive into the new file `file` and returns what the walk left out.
std::expected<std::vector<LeftOut>, Error> write_archive(const Context& context,
                                                         file::WritableFile& file,
                                                         std::string_view archive_path,
                                                         const Manifest& manifest,
                                                         const WalkRules& rules) {
  auto writer = zip::Writer::start(file);
  if (!writer) return std::unexpected(write_failed(archive_path, writer.error()));
  // The walk gets the writer itself and reports what it skipped; that list is handed up to the
  // caller of write_backup.
  TESSEL_TRY(std::vector<LeftOut> left_out,
             walk_data_folder(context, archive_path, &*writer, rules));

  auto text = gocompat::json::to_vec_indent(manifest);
  if (!text) return std::unexpected(Error::encode(archive_path, std::move(text).error()));
  if (auto begun = writer->begin_entry(kManifestName); !begun) {
    return std::unexpected(write_failed(archive_path, begun.error()));
  }
  if (auto written = writer->write(*text); !written) {
    return std::unexpected(write_failed(archive_path, written.error()));
  }
  // The order matters: what finish still writes has to be in the file before the sync, and the
  // sync needs the file open. The caller renames the file only after all three have succeeded.
  if (auto finished = writer->finish(); !finished) {
    return std::unexpected(write_failed(archive_path, finished.error()));
  }
  if (auto synced = file.sync(); !synced) {
    return std::unexpected(Error::io(archive_path, synced.error()));
  }
  if (auto closed = file.close(); !closed) {
    return std::unexpected(Error::io(archive_path, closed.error()));
  }
  return left_out;
}

// Returns `name` with "-{attempt}" before its ".zip" from the second attempt on.
std::string attempt_name(std::string_view name, int attempt) {
  if (attempt == 1) return std::string(name);
  // Cuts off ".zip", with which every name from archive_name ends, so the size is at least 4.
  // "a.zip" becomes "a-3.zip" on attempt 3.
  const std::string_view stem = name.substr(0, name.size() - 4);
  return fmt::format("{}-{}.zip", stem, attempt);
}

// Creates a temporary file of its own in `folder` for the archive `name`.
std::expected<std::pair<std::string, std::unique_ptr<file::WritableFile>>, OsError>
create_temporary(file::Folder& folder, std::string_view name) {
  // Shared by all calls in the process: the process id keeps processes apart, the counter keeps
  // calls within one apart, on several threads too.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = fmt::format(".{}.{}-{}.tmp", name, ::getpid(), counter++);
    auto file = folder.create_file(temporary, file::Existing::kFail, 0600);
    if (file) return std::pair(std::move(temporary), std::move(*file));
    // Only a taken name is worth another try, and the counter has moved on by then. Other errors
    // would come back with the next name as well.
    if (file.error().code() != EEXIST) return std::unexpected(file.error());
  }
  return std::unexpected(OsError::from_code(EEXIST));
}

}  // namespace

// The name is exact to the second only, so two calls within one second and with one prefix give
// the same name. write_backup resolves that with attempt_name.
std::string archive_name(const GoTime& time, std::string_view prefix) {
  const time::CivilDate date = time.date();
  const time::TimeOfDay clock = time.clock();
  std::string name(prefix);
  name += '-';
  time::push_int(name, date.year, 4);
  time::push_int(name, date.month, 2);
  time::push_int(name, date.day, 2);
  name += '-';
  time::push_int(name, clock.hour, 2);
  time::push_int(name, clock.minute, 2);
  time::push_int(name, clock.second, 2);
  name += ".zip";
  return name;
}

namespace {

// Returns the first name of `path` below `folder` (both clean), or none when it does not lie below.
std::optional<std::string> first_name_below(std::string_view path, std::string_view folder) {
  std::string prefix(folder);
  // The slash keeps "/data-old" from counting as below "/data"; the root already ends in one. For
  // "/data/a/b" and the folder "/data" the result is "a".
  if (!prefix.ends_with('/')) prefix += '/';
  if (!path.starts_with(prefix) || path.size() == prefix.size()) return std::nullopt;
  const std::string_view rest = path.substr(prefix.size());
  return std::string(rest.substr(0, rest.find('/')));
}

// Returns `path` with the longest part of it that exists resolved on disk (links followed) and the
// rest as written, or none when no part of it resolves.
std::optional<std::string> resolved(file::FileSystem& file_system, const std::string& path) {
  // A backups folder may not exist yet, so the path is shortened until a part resolves. If only
  // "/l" of "/l/new/x" exists and links to "/d", the result is "/d/new/x".
  std::string existing = path;
  while (true) {
    if (auto canonical = file_system.canonical_path(existing)) {
      if (existing.size() == path.size()) return *canonical;
      const std::string_view rest = std::string_view(path).substr(existing.size());
      return gocompat::filepath::clean(*canonical + "/" + std::string(rest));
    }
    std::string parent = file::parent_folder(existing);
    // The root is its own parent, and a relative path runs out of parents; both end the loop.
    if (parent == existing || parent.empty()) return std::nullopt;
    existing = std::move(parent);
  }
}

// Returns the work folder of the data folder that `backups_dir` is or lies in (by its path as
// written, or as resolved on disk), or none.
std::optional<std::string> work_folder_holding(const Context& context,
                                               std::string_view backups_dir) {
  file::FileSystem& file_system = *context.file_system;
  const std::string data = gocompat::filepath::clean(context.data_dir);
  const std::string backups = gocompat::filepath::clean(backups_dir);
  // The comparison of the written paths needs no disk and so works for folders that do not exist.
  if (auto name = first_name_below(backups, data); name && is_work_name(*name)) {
    return store::fs::append_name(data, *name);
  }
  const auto data_on_disk = file_system.canonical_path(data);
  // Catches a path that reaches a work folder through a link. If either side cannot be resolved,
  // only the written paths have counted.
  const auto backups_on_disk = resolved(file_system, backups);
  if (!data_on_disk || !backups_on_disk) return std::nullopt;
  if (auto name = first_name_below(*backups_on_disk, *data_on_disk); name && is_work_name(*name)) {
    return store::fs::append_name(data, *name);
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, Error> check_backups_folder(const Context& context,
                                                std::string_view backups_dir) {
  if (auto work = work_folder_holding(context, backups_dir)) {
    return std::unexpected(Error::invalid(
        backups_dir,
        fmt::format("the backups folder lies in {}, which the app keeps for its own work and "
                    "removes; backups need a folder of their own",
                    store::display_path(*work))));
  }
  file::FileSystem& file_system = *context.file_system;
  bool same = gocompat::filepath::clean(backups_dir) == gocompat::filepath::clean(context.data_dir);
  if (!same) {
    auto data = file_system.status(context.data_dir, file::Links::kFollow);
    auto backups = file_system.status(backups_dir, file::Links::kFollow);
    // A link to the data folder has another path but the same device and inode. If a status fails,
    // as for a backups folder not made yet, the two count as different.
    same = data && backups && data->device == backups->device && data->inode == backups->inode;
  }
  if (!same) return {};
  return std::unexpected(Error::invalid(
      backups_dir, fmt::format("the backups folder is the data folder {}; backups need a folder of "
                               "their own, as a restore replaces what the data folder holds",
                               store::display_path(context.data_dir))));
}

std::expected<Written, Error> write_backup(const Context& context, std::string_view target_dir,
                                           const Manifest& manifest, const clock::Clock& clock,
                                           std::string_view prefix, WalkRules rules) {
  file::FileSystem& file_system = *context.file_system;
  // Stands before make_dir, so that a refused folder is not created either.
  TESSEL_TRY_VOID(check_backups_folder(context, target_dir));
  if (auto made = file::make_dir(file_system, target_dir); !made) {
    return std::unexpected(Error::io(target_dir, made.error()));
  }
  const std::string name = archive_name(clock.now(), prefix);
  const std::string first_path = store::fs::append_name(target_dir, name);
  auto folder = file_system.open_folder(target_dir, file::Links::kFollow);
  if (!folder) return std::unexpected(Error::io(target_dir, folder.error()));
  // Replaces whatever the caller put there; `rules` is passed by value, so the caller's own copy
  // stays as it was.
  rules.backups_folder = backups_inside(context, target_dir);

  // Created 0600 under a name of its own, so that two backups in the same second never write
  // one file, and a reader of the final name never sees a partial archive.
  auto temporary = create_temporary(**folder, name);
  if (!temporary) return std::unexpected(Error::io(first_path, temporary.error()));
  auto& [temporary_name, file] = *temporary;
  auto written = write_archive(context, *file, first_path, manifest, rules);
  std::string final_name;
  // Tries the plain name, then "-2", "-3" and so on. kNever makes a taken name fail with EEXIST
  // instead of replacing an older archive. Another error, or the 1000th taken name, goes into
  // `written` and so ends the loop. If the archive could not be written, the loop does not run at
  // all.
  for (int attempt = 1; written && final_name.empty(); ++attempt) {
    const std::string candidate = attempt_name(name, attempt);
    auto renamed = (*folder)->rename(temporary_name, **folder, candidate, file::Replace::kNever);
    if (renamed) {
      final_name = candidate;
    } else if (renamed.error().code() != EEXIST || attempt == kNameAttempts) {
      written = std::unexpected(
          Error::io(store::fs::append_name(target_dir, candidate), renamed.error()));
    }
  }
  if (written) {
    // The rename changes the folder, not the file, so the folder needs a sync of its own for the
    // new name to outlast a power cut.
    if (auto synced = (*folder)->sync(); !synced) {
      written = std::unexpected(Error::io(target_dir, synced.error()));
    }
  }
  if (!written) {
    // Once renamed, the temporary name is gone: a failed folder sync reports an error but leaves
    // the complete archive in place. The result of the removal is dropped so that the first error
    // is the one returned.
    if (final_name.empty()) (void)(*folder)->remove_file(temporary_name);
    return std::unexpected(std::move(written).error());
  }
  return Written{store::fs::append_name(target_dir, final_name), std::move(*written)};
}

std::expected<std::string, Error> backup(const Context& context, std::string_view target_dir,
                                         const Manifest& manifest, const clock::Clock& clock,
                                         std::string_view prefix) {
  // Runs with default rules and passes on the path only; the list of what was left out is dropped
  // here.
  TESSEL_TRY(Written written, write_backup(context, target_dir, manifest, clock, prefix, {}));
  return std::move(written.path);
}

}  // namespace tessel::migration::backup
