// Folder handles: a folder opened once and then worked in by entry name, so that what a name
// reaches cannot change under the caller. No call of a handle follows a symbolic link in the place
// of the entry it names, and a name must be one path element; only status_beneath takes a path and
// follows links, never out of the folder. Backup, restore and the backup catalogue use them to
// create, list, sync, rename and exchange entries without a path being resolved again, and the
// project listing to examine the data folder's entries without opening it again for each;
// FileSystem::open_folder gives them, so the faulting double sees every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::file {

// A regular file open for reading at any offset.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;

  // Returns the file's size as it was when it was opened.
  [[nodiscard]] virtual std::uint64_t size() const = 0;
  // Returns which file this is, as FileStatus::device and FileStatus::inode tell: the same for
  // every name of the file, hard links included.
  [[nodiscard]] virtual std::uint64_t device() const = 0;
  [[nodiscard]] virtual std::uint64_t inode() const = 0;
  // Reads up to `buffer.size()` bytes at `offset` and returns how many it read; 0 only at the end.
  [[nodiscard]] virtual std::expected<std::size_t, OsError> read_at(std::uint64_t offset,
                                                                    std::span<char> buffer) = 0;
};

// How a rename treats an entry already at the destination.
enum class Replace {
  kNever,     // the destination must be free: any entry there gives EEXIST
  kExchange,  // the destination must exist: the two entries trade places in one step
};

class Folder {
 public:
  virtual ~Folder() = default;

  // Returns the path the folder was opened at, the base of the paths that errors name.
  [[nodiscard]] virtual const std::string& path() const = 0;

  // Returns the folder `name` of this folder opened; a symbolic link there gives ELOOP or ENOTDIR.
  [[nodiscard]] virtual std::expected<std::unique_ptr<Folder>, OsError> open_folder(
      std::string_view name) = 0;
  // Creates the folder `name` with `permissions` (before the process's mask).
  [[nodiscard]] virtual std::expected<void, OsError> make_folder(std::string_view name,
                                                                 unsigned permissions) = 0;
  // Creates the file `name` for writing, never through a symbolic link (ELOOP or EEXIST then).
  [[nodiscard]] virtual std::expected<std::unique_ptr<WritableFile>, OsError> create_file(
      std::string_view name, Existing existing, unsigned permissions) = 0;
  // Opens the file `name` for reading without blocking: anything but a regular file (a link, a
  // folder, a pipe) is refused at once (OsError::not_regular_file(), ELOOP or EISDIR).
  [[nodiscard]] virtual std::expected<std::unique_ptr<ReadableFile>, OsError> open_file(
      std::string_view name) = 0;
  // Opens for reading, as open_file does, the file that the relative path `path` ("a/b.json")
  // leads to from this folder, symbolic links followed as long as every step stays inside the
  // folder (EXDEV for a step out); an empty or absolute path gives EINVAL.
  [[nodiscard]] virtual std::expected<std::unique_ptr<ReadableFile>, OsError> open_file_beneath(
      std::string_view path) = 0;
  // Returns the folder's entries in the order the system gives them (see FileSystem::list_folder).
  [[nodiscard]] virtual std::expected<std::vector<FolderEntry>, OsError> list() = 0;
  // Returns the status of the entry `name` itself (a link reported as a link).
  [[nodiscard]] virtual std::expected<FileStatus, OsError> status(std::string_view name) = 0;
  // Returns the status of what the relative path `path` ("a/b.json") leads to from this folder,
  // symbolic links followed as long as every step stays inside the folder, as a file system
  // confined beneath it resolves (EXDEV for a step out); an empty or absolute path gives EINVAL.
  [[nodiscard]] virtual std::expected<FileStatus, OsError> status_beneath(
      std::string_view path) = 0;
  // Removes the entry `name`, which is not a folder.
  [[nodiscard]] virtual std::expected<void, OsError> remove_file(std::string_view name) = 0;
  // Removes the empty folder `name`.
  [[nodiscard]] virtual std::expected<void, OsError> remove_folder(std::string_view name) = 0;
  // Moves the entry `name` to `to_name` in the folder `to` (on the same file system), as `how`
  // says. Where the file system refuses rename flags (EINVAL), kNever falls back: a file to a hard
  // link and the removal of the old name, which never replaces either; a folder, which Linux never
  // links, to a plain rename once nothing is found at the destination (the data folder's claim
  // keeps other Tessels from making one in between). kExchange has no fallback: EINVAL then.
  [[nodiscard]] virtual std::expected<void, OsError> rename(std::string_view name, Folder& to,
                                                            std::string_view to_name,
                                                            Replace how) = 0;
  // Flushes the folder's entries to stable storage (see FileSystem::sync_folder).
  [[nodiscard]] virtual std::expected<void, OsError> sync() = 0;
  // Flushes everything written on the file system that holds this folder, file data and folder
  // entries alike: one call in place of a sync of each of many files.
  [[nodiscard]] virtual std::expected<void, OsError> sync_file_system() = 0;
};

// Returns the path of `name` in the folder `folder` for messages.
[[nodiscard]] std::string path_in(const Folder& folder, std::string_view name);

}  // namespace tessel::file
