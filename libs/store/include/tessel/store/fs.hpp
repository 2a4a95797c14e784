// The file layer of the store: one record is one file, written through a temporary file that is
// synced and renamed over the old one, so a reader, or the disk after a crash or power cut, sees
// either the whole old record or the whole new one. It also lists the record files of a folder,
// finds the project folder that holds a record, and empties a folder of its files. It holds no
// state and takes no lock: each store orders its own calls (see lock.hpp).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/store/error.hpp"
#include "tessel/store/os_error.hpp"

namespace tessel::store::fs {

// One entry of a folder listing: its name as raw bytes (hidden names included, never "." or
// "..") and whether the entry itself is a folder (a symbolic link to a folder is not).
struct Entry {
  std::string name;
  bool is_dir = false;

  bool operator==(const Entry&) const = default;
};

// Writes `bytes` to `target` + ".tmp" (mode 0600, truncated first), syncs it, renames it over the
// target and syncs the target's folder. Returns the failure with the path of the step that failed:
// the temporary file for open, write and sync, the target for the rename, the folder for its sync.
// The target's folder must exist; the temporary file is left behind when a step fails.
std::expected<void, FileError> write_atomic(std::string_view target, std::string_view bytes);

// Returns the whole content of the file at `path`; StoreError::NotFound when it or one of its
// folders does not exist, StoreError::Io naming the path for any other failure.
std::expected<std::string, StoreError> read_file(std::string_view path);

// Creates `folder` and every missing parent with mode 0700; an existing folder is success, an
// existing entry that is not a folder is the system's error.
std::expected<void, OsError> make_dir(std::string_view folder);

// Returns make_dir's result with a failure as StoreError::Io naming the folder.
std::expected<void, StoreError> ensure_dir(std::string_view folder);

// Returns every entry of `folder` sorted by name as raw bytes, or the first failure to open the
// folder, read an entry or learn an entry's type (no partial list).
std::expected<std::vector<Entry>, OsError> read_dir(std::string_view folder);

// Returns the paths of the record files of `folder` in name order: entries that are not folders,
// whose names do not start with "." and end with ".json". Absent when the folder does not exist.
std::expected<std::optional<std::vector<std::string>>, OsError> record_files(
    std::string_view folder);

// Returns record_files with a failure as StoreError::Io naming the folder.
std::expected<std::optional<std::vector<std::string>>, StoreError> entity_files(
    std::string_view folder);

// Returns whether `folder`/project.json exists (of any type, symbolic links followed).
bool is_project_dir(std::string_view folder);

// Returns the names of the folders directly under `root` in name order (hidden ones and folders
// without project.json included), or the failure to list the root.
std::expected<std::vector<std::string>, OsError> top_level_dirs(std::string_view root);

// Returns the first folder under `root`, in name order, whose `kind`/<id>.json exists; absent when
// none holds it or the id cannot name a record; StoreError::NotFound when the root cannot be
// listed.
std::expected<std::optional<std::string>, StoreError> find_project_holding(std::string_view root,
                                                                           std::string_view kind,
                                                                           std::string_view id);

// Returns the path of the record file that find_project_holding finds, or StoreError::NotFound.
std::expected<std::string, StoreError> find_across_projects(std::string_view root,
                                                            std::string_view kind,
                                                            std::string_view id);

// Removes every entry of `folder` that is not a folder and whose name does not start with ".",
// whatever its name ends with. A missing folder, or a file already gone, is success; the first
// other failure stops the purge with StoreError::Io naming the folder or the file.
std::expected<void, StoreError> purge_dir(std::string_view folder);

// Removes the file at `path`; returns the system's error when that fails.
std::expected<void, OsError> remove_file(std::string_view path);

}  // namespace tessel::store::fs
