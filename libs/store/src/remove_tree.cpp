/*
 * Deletes a path and everything beneath it without following symbolic links. An explicit stack of
 * open folders replaces recursion: entries are taken off the top level one at a time, subfolders
 * are pushed, and an emptied folder is popped and then removed through the handle of the one
 * above. Work is done relative to open handles, so the joined paths serve error reports only,
 * except for the top path. Entries that vanish meanwhile count as removed, while any other failure
 * stops the walk and leaves the rest in place.
 */
#include "tessel/store/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "tessel/store/paths.hpp"

namespace tessel::store::fs {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// One folder being emptied: its open handle, its path (for errors), its name in the folder above
// (empty for the top one), and the entries still to remove.
struct Level {
  DirHandle dir;
  std::string path;
  std::string name;
  std::vector<std::string> entries;
};

bool is_gone(int error) { return error == ENOENT; }

// Reads the last OS error, so it must be called before anything else can overwrite `errno`.
FileError failure(std::string path) { return FileError{std::move(path), OsError::last()}; }

// Opens the folder `name` inside the folder `parent` (AT_FDCWD for a path) without following a
// link, and reads the names of its entries.
std::expected<Level, FileError> open_level(int parent, const std::string& name, std::string path) {
  int fd;
  do {
    // O_NOFOLLOW also covers an entry replaced by a link after `is_folder` looked at it: the open
    // fails instead of leaving the tree.
    fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(failure(std::move(path)));
  DirHandle dir(::fdopendir(fd));
  if (!dir) {
    // The error is captured before `close`, which may change `errno`. The descriptor is closed by
    // hand because `fdopendir` takes it over only on success.
    const FileError error = failure(path);
    ::close(fd);
    return std::unexpected(error);
  }
  // The name stays empty here; `remove_tree` fills it in for folders below the top.
  Level level{std::move(dir), std::move(path), {}, {}};
  while (true) {
    // `readdir` returns null both at the end and on failure, and only `errno` tells them apart, so
    // it is cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(level.dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(failure(level.path));
      break;
    }
    const std::string_view entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") level.entries.emplace_back(entry_name);
  }
  return level;
}

// Returns whether the entry `name` of the folder `parent` is itself a folder (a link is not);
// absent when it has gone.
std::expected<bool, FileError> is_folder(int parent, const std::string& name,
                                         const std::string& path) {
  struct stat status {};
  if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    // A vanished entry is reported as no folder; the caller then tries to unlink it, and
    // `remove_entry` accepts that it is gone.
    if (is_gone(errno)) return false;
    return std::unexpected(failure(path));
  }
  return S_ISDIR(status.st_mode);
}

// `flags` is 0 for files and links and AT_REMOVEDIR for an emptied folder.
std::expected<void, FileError> remove_entry(int parent, const std::string& name, int flags,
                                            const std::string& path) {
  if (::unlinkat(parent, name.c_str(), flags) != 0 && !is_gone(errno)) {
    return std::unexpected(failure(path));
  }
  return {};
}

}  // namespace

std::expected<void, FileError> remove_tree(std::string_view path) {
  const std::string top(path);
  // The system calls stop at the first NUL, so a path of "a", NUL, "b" would otherwise delete "a".
  if (top.find('\0') != std::string::npos) {
    return std::unexpected(FileError{top, OsError::from_code(EINVAL)});
  }
  auto top_is_folder = is_folder(AT_FDCWD, top, top);
  if (!top_is_folder) return std::unexpected(top_is_folder.error());
  // A link given as the top path is itself removed, and its target is left alone.
  if (!*top_is_folder) return remove_entry(AT_FDCWD, top, 0, top);

  auto first = open_level(AT_FDCWD, top, top);
  if (!first) {
    if (is_gone(first.error().source.code())) return {};
    return std::unexpected(first.error());
  }
  std::vector<Level> levels;
  levels.push_back(std::move(*first));
  // With `t` holding file `a` and folder `b`, read in that order, `b` is opened first and emptied,
  // popped and removed, then `a` is unlinked, and `t` is popped last.
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.entries.empty()) {
      // Name and path are moved out first, because `pop_back` destroys the level and closes its
      // handle.
      const std::string name = std::move(level.name);
      const std::string level_path = std::move(level.path);
      levels.pop_back();
      if (levels.empty()) break;
      if (auto removed =
              remove_entry(::dirfd(levels.back().dir.get()), name, AT_REMOVEDIR, level_path);
          !removed) {
        return removed;
      }
      continue;
    }
    std::string name = std::move(level.entries.back());
    level.entries.pop_back();
    const int parent = ::dirfd(level.dir.get());
    std::string entry_path = append_name(level.path, name);
    auto entry_is_folder = is_folder(parent, name, entry_path);
    if (!entry_is_folder) return std::unexpected(entry_is_folder.error());
    if (!*entry_is_folder) {
      if (auto removed = remove_entry(parent, name, 0, entry_path); !removed) return removed;
      continue;
    }
    auto next = open_level(parent, name, std::move(entry_path));
    if (!next) {
      if (is_gone(next.error().source.code())) continue;
      return std::unexpected(next.error());
    }
    next->name = std::move(name);
    // This may reallocate the stack and leave `level` dangling, so nothing may use that reference
    // afterwards.
    levels.push_back(std::move(*next));
  }
  // The top folder has no level above it, so it is removed by path. An entry added after its
  // folder was read makes that folder's removal fail as not empty.
  return remove_entry(AT_FDCWD, top, AT_REMOVEDIR, top);
}

}  // namespace tessel::store::fs
