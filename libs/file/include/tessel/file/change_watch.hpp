// ChangeWatch, the file system's own notice of what changes in chosen folders: a caller that holds
// what it read from a folder asks it what changed since it last asked, instead of asking for the
// status of every file again. The system queues a notice at the moment of each change, so a change
// made before a call is always among the changes that call collects. FileSystem::watch_changes
// gives one where the file system can tell of every change made to it (Linux's inotify on a local
// disk); elsewhere it gives none and callers check each file.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::file {

// A folder being watched: the token its changes carry, and the status of the folder the watch
// follows (which stays with that folder wherever it is moved: a caller compares its device and
// inode with what its path leads to now).
struct WatchedFolder {
  std::int64_t token = 0;
  FileStatus status;
};

// One change: an entry of the watched folder `token` named `name` was created, written, changed
// in status, removed or renamed from or to it; an empty name means the folder itself was moved
// or removed, or its watch ended, so nothing more will be told of it.
struct FolderChange {
  std::int64_t token = 0;
  std::string name;

  bool operator==(const FolderChange&) const = default;
};

struct Changes {
  std::vector<FolderChange> changes;
  // Some changes were lost (the system's queue ran over): anything watched may have changed.
  bool overflowed = false;
};

class ChangeWatch {
 public:
  virtual ~ChangeWatch() = default;

  // Starts watching the folder at `path` (links followed, resolved as the file system resolves
  // every path) and returns its token; a folder watched already gives the token it has. Fails
  // where no change to it could be told (too many watches, a network file system).
  [[nodiscard]] virtual std::expected<WatchedFolder, OsError> watch(std::string_view path) = 0;
  // Stops watching the folder of `token`.
  virtual void unwatch(std::int64_t token) = 0;
  // Returns the changes since the last call, in the order they happened, without waiting.
  [[nodiscard]] virtual std::expected<Changes, OsError> changes() = 0;
};

}  // namespace tessel::file
