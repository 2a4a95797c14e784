// Removal that survives a power cut: a record that a command answered as removed must not come
// back when the machine loses power right after, so its folder is synced once the name is gone.
#pragma once

#include <expected>
#include <string_view>

#include "tessel/file/file_system.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::file {

// Removes the entry at `path` (not a folder) and syncs the folder that held it. Returns the
// failure to remove (naming `path`; a missing entry is that failure, is_not_found(), and nothing
// is synced then) or to sync (naming the folder: the entry is gone for readers, but a power cut
// may still bring it back).
[[nodiscard]] std::expected<void, FileError> remove_durably(FileSystem& file_system,
                                                            std::string_view path);

// Syncs the folder that held `path`, so that an entry removed from it stays removed; a failure
// names that folder.
[[nodiscard]] std::expected<void, FileError> sync_parent(FileSystem& file_system,
                                                         std::string_view path);

}  // namespace tessel::file
