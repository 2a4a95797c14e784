// FileSystem, the one way to the disk: the few operations that record files, settings,
// attachments, migration and restore are built from (create, append, sync, read, rename, remove,
// make and sync folders, list, status). Everything above it takes a FileSystem& from its caller,
// so a test can hand in a double that fails a chosen step or forgets what was not synced
// (testing/faulty_file_system.hpp); posix_file_system() and posix_file_system_beneath() are the
// real ones. Implementations may be called from any thread at once. A path holding a NUL byte
// names no file: every call with one gives EINVAL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/os_error.hpp"

namespace tessel::file {

// The type of a file-system entry, as the entry itself has it or as the entry a link leads to
// (see Links).
enum class FileType { kRegular, kFolder, kSymbolicLink, kOther };

// Whether a status call reports a symbolic link itself or what it points to.
enum class Links { kFollow, kDoNotFollow };

struct FileStatus {
  FileType type = FileType::kOther;
  std::uint64_t size = 0;
  unsigned permissions = 0;  // the mode's permission bits (07777)
  // When the content last changed: seconds and nanoseconds since 1970 (UTC).
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  // Which file this is and when its content or status last changed (seconds and nanoseconds
  // since 1970): a file written, edited or replaced since an earlier status differs here or above.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changed_seconds = 0;
  std::int64_t changed_nanoseconds = 0;
  // How many names the file has: a file with more than one can be changed through a name in
  // another folder, which that folder's changes do not tell.
  std::uint64_t link_count = 0;
  // Whether the entry is a folder on which something is mounted: another file system, or a folder
  // bound there from elsewhere (a bind mount, which keeps the device of the folder above). Told by
  // Folder::status, which walks that must stay in one tree use; other status calls leave it false.
  bool mount_root = false;

  bool operator==(const FileStatus&) const = default;
};

// One entry of a folder listing: its raw name (never "." or "..") and its own type, a symbolic
// link reported as a link.
struct FolderEntry {
  std::string name;
  FileType type = FileType::kOther;

  bool operator==(const FolderEntry&) const = default;
};

// How create_file treats an entry already at the path.
enum class Existing {
  kFail,      // the file must be new: any entry there, a symbolic link included, gives EEXIST
  kTruncate,  // an existing file (reached through links) is emptied and written from the start
};

// A file open for writing, closed when it ends (a failure to close is then ignored; call close()
// to see it).
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // Appends all of `bytes`, continuing after short and interrupted writes.
  [[nodiscard]] virtual std::expected<void, OsError> append(std::string_view bytes) = 0;
  // Flushes the file's content to stable storage.
  [[nodiscard]] virtual std::expected<void, OsError> sync() = 0;
  // Closes the file; no call may follow.
  [[nodiscard]] virtual std::expected<void, OsError> close() = 0;
};

class Folder;
class ChangeWatch;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Returns the folder at `path` opened as a handle (folder.hpp). With Links::kDoNotFollow a
  // symbolic link in its place gives ELOOP or ENOTDIR; links on the way to it are resolved as
  // every other call resolves them.
  [[nodiscard]] virtual std::expected<std::unique_ptr<Folder>, OsError> open_folder(
      std::string_view path, Links links) = 0;

  // Returns `path` opened for writing, created with `permissions` (before the process's mask).
  [[nodiscard]] virtual std::expected<std::unique_ptr<WritableFile>, OsError> create_file(
      std::string_view path, Existing existing, unsigned permissions) = 0;

  // Returns the content of the regular file at `path` (links followed). A file that holds more
  // than `max_bytes` gives EFBIG (see OsError::is_too_large), judged by its size before anything
  // is read and again while it is read, so no file is taken into memory on trust of its size.
  // A folder gives EISDIR; a pipe, device or socket is never opened for reading and gives
  // OsError::not_regular_file().
  [[nodiscard]] virtual std::expected<std::string, OsError> read_file(std::string_view path,
                                                                      std::size_t max_bytes) = 0;

  // Renames `from` to `to`, replacing an entry at `to` in one step.
  [[nodiscard]] virtual std::expected<void, OsError> rename(std::string_view from,
                                                            std::string_view to) = 0;

  // Removes the entry at `path` that is not a folder (a symbolic link itself, never its target).
  [[nodiscard]] virtual std::expected<void, OsError> remove_file(std::string_view path) = 0;

  // Removes the empty folder at `path`.
  [[nodiscard]] virtual std::expected<void, OsError> remove_folder(std::string_view path) = 0;

  // Creates the one folder `path` (its parent must exist) with `permissions` (before the mask).
  [[nodiscard]] virtual std::expected<void, OsError> make_folder(std::string_view path,
                                                                 unsigned permissions) = 0;

  // Flushes the folder's entries (names created, renamed or removed in it) to stable storage. A
  // file system that cannot sync folders counts as done.
  [[nodiscard]] virtual std::expected<void, OsError> sync_folder(std::string_view path) = 0;

  // Returns the entries of the folder in the order the system gives them, or the first failure
  // to open it, read an entry or learn an entry's type (an entry that vanishes meanwhile is left
  // out).
  [[nodiscard]] virtual std::expected<std::vector<FolderEntry>, OsError> list_folder(
      std::string_view path) = 0;

  // Returns the status of the entry at `path`, or of what it leads to with Links::kFollow.
  [[nodiscard]] virtual std::expected<FileStatus, OsError> status(std::string_view path,
                                                                  Links links) = 0;

  // Returns the text of the symbolic link at `path`.
  [[nodiscard]] virtual std::expected<std::string, OsError> read_link(std::string_view path) = 0;

  // Returns the absolute path of the existing entry at `path` with every symbolic link, "." and
  // ".." resolved.
  [[nodiscard]] virtual std::expected<std::string, OsError> canonical_path(
      std::string_view path) = 0;

  // Returns a new watch of changes to folders of this file system (change_watch.hpp), or none
  // where the file system cannot tell of every change; the default is none.
  [[nodiscard]] virtual std::unique_ptr<ChangeWatch> watch_changes();
};

// Returns the process's real file system: the operating system's calls, stateless, shared by
// every caller.
[[nodiscard]] FileSystem& posix_file_system();

// Returns the real file system confined to the folder `root` (the data folder): every path inside
// it (by its text: `root` followed by "/") resolves beneath it, so no symbolic link on the way, nor
// "..", leads a call out of the folder (the system's EXDEV, "Invalid cross-device link", then); a
// link that stays inside is followed as before. The root itself and paths elsewhere resolve as
// posix_file_system() resolves them.
[[nodiscard]] std::unique_ptr<FileSystem> posix_file_system_beneath(std::string_view root);

}  // namespace tessel::file
