// The record files of the store: one record is one file, written with the file layer's atomic
// write (file/atomic_write.hpp), so a reader, or the disk after a crash or power cut, sees either
// the whole old record or the whole new one. It also lists the record files of a folder, finds the
// project folder that holds a record, and empties a folder of its files, with failures as
// StoreError. It holds no state and takes no lock: each store orders its own calls (see lock.hpp).
// Every call reaches the disk through the FileSystem its caller passes.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/atomic_write.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/file/os_error.hpp"
#include "tessel/store/error.hpp"

namespace tessel::store::fs {

// One entry of a folder listing: its name as raw bytes (hidden names included, never "." or
// "..") and whether the entry itself is a folder (a symbolic link to a folder is not).
struct Entry {
  std::string name;
  bool is_dir = false;

  bool operator==(const Entry&) const = default;
};

// The largest record file the store writes or reads (256 MiB), well above any record the app
// makes: the largest value it puts into one is a project image as a data URL (at most 5 MiB, about
// 7 MiB encoded), text written in the page is far smaller, and even content nested as deep as the
// reader admits lays out as about 190 MiB once indented (two spaces a level, a line a bracket).
// A larger file can only be damage (a runaway or sparse file) and is reported instead of being
// taken into memory; write_json refuses a record above it, so every file the store writes can be
// read back.
inline constexpr std::size_t kMaxRecordFileBytes = std::size_t{256} << 20;

// Returns the whole content of the regular file at `path` (links followed); StoreError::NotFound
// when it or one of its folders does not exist, StoreError::Io naming the path for any other
// failure: a folder, pipe or device in its place, or a file larger than kMaxRecordFileBytes
// ("File too large"), included.
[[nodiscard]] std::expected<std::string, StoreError> read_file(file::FileSystem& file_system,
                                                               std::string_view path);

// Returns make_dir's result with a failure as StoreError::Io naming the folder.
[[nodiscard]] std::expected<void, StoreError> ensure_dir(file::FileSystem& file_system,
                                                         std::string_view folder);

// Returns every entry of `folder` sorted by name as raw bytes, or the first failure to open the
// folder, read an entry or learn an entry's type (no partial list).
[[nodiscard]] std::expected<std::vector<Entry>, file::OsError> read_dir(
    file::FileSystem& file_system, std::string_view folder);
// The same for the folder open as `folder`.
[[nodiscard]] std::expected<std::vector<Entry>, file::OsError> read_dir(file::Folder& folder);

// Returns the paths of the record files of `folder` in name order: regular files, or symbolic
// links to one, whose names do not start with "." and end with ".json". Anything else so named (a
// folder, a pipe, a device, a link that leads nowhere) is not a record and is passed over, so it
// cannot fail a listing; reading it by its id reports it. Absent when the folder does not exist.
[[nodiscard]] std::expected<std::optional<std::vector<std::string>>, file::OsError> record_files(
    file::FileSystem& file_system, std::string_view folder);

// A record file of a listing: its path, and the status of the entry itself when the listing found
// a regular file there (none for a symbolic link to one, or an entry gone since it was listed).
struct RecordFile {
  std::string path;
  std::optional<file::FileStatus> status;
};

// Returns the record files of `folder` as record_files does, each with the status of its entry,
// learnt through one handle of the folder (one status call an entry, no path resolved again): what
// a store needs to tell the files it holds from those that changed.
[[nodiscard]] std::expected<std::optional<std::vector<RecordFile>>, file::OsError>
examined_record_files(file::FileSystem& file_system, std::string_view folder);

// Returns record_files with a failure as StoreError::Io naming the folder.
[[nodiscard]] std::expected<std::optional<std::vector<std::string>>, StoreError> entity_files(
    file::FileSystem& file_system, std::string_view folder);

// Returns whether `folder`/project.json exists (of any type, symbolic links followed): false when
// it or a folder on its way is missing (or not a folder), StoreError::Io naming it when its status
// cannot be read for another reason, such as a folder without search permission.
[[nodiscard]] std::expected<bool, StoreError> is_project_dir(file::FileSystem& file_system,
                                                             std::string_view folder);
// The same for the folder `name` of the data folder open as `data_folder`, learnt through the
// handle in one step: no link on the way leads out of the data folder (EXDEV, an error then).
[[nodiscard]] std::expected<bool, StoreError> is_project_dir(file::Folder& data_folder,
                                                             std::string_view name);

// Returns whether what `folder` holds can be examined: false when the status of an entry inside
// it cannot be read for another reason than its absence (a lost+found of another user, say). A
// top-level folder that cannot be examined is not a project for listings and scans; only a
// lookup of that folder by its own id reports the failure.
[[nodiscard]] bool can_be_examined(file::FileSystem& file_system, std::string_view folder);

// Returns the names of the folders directly under `root` in name order (hidden ones and folders
// without project.json included), or the failure to list the root.
[[nodiscard]] std::expected<std::vector<std::string>, file::OsError> top_level_dirs(
    file::FileSystem& file_system, std::string_view root);

// Returns the first folder under `root`, in name order, whose `kind`/<id>.json exists; absent when
// none holds it, when the root does not exist, or when the id cannot name a record. Folders that
// cannot be examined are passed over. A root that cannot be listed, or a candidate in a folder
// that can be examined whose status cannot be read for a reason other than its absence, is
// StoreError::Io naming that path: a record that may be there is never reported missing.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> find_project_holding(
    file::FileSystem& file_system, std::string_view root, std::string_view kind,
    std::string_view id);

// Returns the path of the record file that find_project_holding finds, or StoreError::NotFound.
[[nodiscard]] std::expected<std::string, StoreError> find_across_projects(
    file::FileSystem& file_system, std::string_view root, std::string_view kind,
    std::string_view id);

// Removes every entry of `folder` that is not a folder and whose name does not start with ".",
// whatever its name ends with, then syncs the folder. A missing folder, or a file already gone, is
// success; the first other failure stops the purge with StoreError::Io naming the folder or the
// file.
[[nodiscard]] std::expected<void, StoreError> purge_dir(file::FileSystem& file_system,
                                                        std::string_view folder);

// Syncs `folder`, so that the entries removed from it stay removed after a power cut; a failure
// is StoreError::Io naming the folder.
[[nodiscard]] std::expected<void, StoreError> sync_folder(file::FileSystem& file_system,
                                                          std::string_view folder);

// Removes the file at `path` (without syncing its folder); returns the system's error when that
// fails.
[[nodiscard]] std::expected<void, file::OsError> remove_file(file::FileSystem& file_system,
                                                             std::string_view path);

}  // namespace tessel::store::fs
