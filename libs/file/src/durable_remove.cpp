/*
 * Removes a file and then syncs its parent folder, so that the removal survives a crash.
 */
#include "tessel/file/durable_remove.hpp"

#include <string>

#include "tessel/file/atomic_write.hpp"

namespace tessel::file {

std::expected<void, FileError> remove_durably(FileSystem& file_system, std::string_view path) {
  if (auto removed = file_system.remove_file(path); !removed) {
    return std::unexpected(FileError{std::string(path), removed.error()});
  }
  return sync_parent(file_system, path);
}

std::expected<void, FileError> sync_parent(FileSystem& file_system, std::string_view path) {
  std::string folder = parent_folder(path);
  if (auto synced = file_system.sync_folder(folder); !synced) {
    // The error names the folder, not the path given: after remove_durably's first step the file
    // is already gone.
    return std::unexpected(FileError{std::move(folder), synced.error()});
  }
  return {};
}

}  // namespace tessel::file
