// Removal of a folder with everything in it, as a project delete or a replaced data folder needs.
// The work goes through folder handles, each folder opened by its name in the one above and each
// entry removed by its name in its folder, so no path is ever resolved below the starting point:
// any tree that could be made, however deep and however long its paths, can be removed. A symbolic
// link is removed itself and never followed, at any depth, so nothing outside the tree is touched
// even when a link inside it points elsewhere; nor is a folder on which something is mounted
// (another file system, or a folder bound there from elsewhere) ever entered: the removal fails
// there with EXDEV. The walk keeps its levels in a list on the heap and holds a bounded number of
// folders open, so neither the stack nor the process's descriptors run out on a deep tree.
#pragma once

#include <expected>
#include <string_view>

#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::file {

// Removes `path` and, when it is a folder (not a link to one), everything inside it. Returns the
// first failure, naming the entry that could not be listed or removed; what was removed before it
// stays removed. A path or entry that is already gone counts as removed.
[[nodiscard]] std::expected<void, FileError> remove_tree(FileSystem& file_system,
                                                         std::string_view path);

// Removes the entry `name` of `folder` as remove_tree removes a path.
[[nodiscard]] std::expected<void, FileError> remove_tree_in(Folder& folder, std::string_view name);

}  // namespace tessel::file
