// Removal of a folder with everything in it, as a project delete needs. A symbolic link is removed
// itself and never followed, at any depth, so nothing outside the given folder is removed even
// when a link inside it points elsewhere. The walk keeps its folders in a list on the heap, one
// entry per level, so a deep tree cannot exhaust the stack.
#pragma once

#include <expected>
#include <string_view>

#include "tessel/file/file_system.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::file {

// Removes `path` and, when it is a folder (not a link to one), everything inside it. Returns the
// first failure, naming the entry that could not be listed or removed; what was removed before it
// stays removed. A path or entry that is already gone counts as removed.
[[nodiscard]] std::expected<void, FileError> remove_tree(FileSystem& file_system,
                                                         std::string_view path);

}  // namespace tessel::file
