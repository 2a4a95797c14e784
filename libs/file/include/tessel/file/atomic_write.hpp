// The atomic write and the making of folders that survive a power cut: what every record file,
// the settings file and the data folder's own folders are written with.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/file/file_system.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::file {

// Writes `bytes` to `target` so that the target holds either its old or its new content at every
// moment, a crash or power cut included. Steps: remove a leftover `target`.tmp (a file, or a link
// of either kind, which is never followed or written through), create `target`.tmp anew with mode
// 0600, write and sync it, rename it over the target, sync the target's folder. Returns the
// failure with the path of the step that failed: the temporary file for the removal, create,
// write and sync, the target for the rename (in all of these the target is untouched), the folder
// for its sync. A failure to close the synced file is passed over, as nothing can be lost then.
// The target's folder must exist; the temporary file is left behind when a step after its
// creation fails, and removed by the next write.
//
// When the folder sync fails, the rename has already happened: readers see the new content, but
// it may not survive a power cut. The caller gets the failure (naming the folder), never a success
// that a power cut could take back; writing the same bytes again is safe.
//
// With Durability::kLater neither the file nor its folder is synced: readers still see the old or
// the new content whole, and the caller makes many files durable together afterwards (a sync of
// the whole file system, Folder::sync_file_system), before anything relies on them surviving a
// power cut.
enum class Durability { kNow, kLater };
[[nodiscard]] std::expected<void, FileError> write_atomic(FileSystem& file_system,
                                                          std::string_view target,
                                                          std::string_view bytes,
                                                          Durability durability = Durability::kNow);

// Creates `folder` and every missing parent with mode 0700, syncing the parent of each folder it
// creates so that the new folder survives a power cut with what is written into it. An existing
// folder is success; an existing entry that is not a folder is the system's error.
[[nodiscard]] std::expected<void, OsError> make_dir(FileSystem& file_system,
                                                    std::string_view folder);

// Returns the folder that holds `path`: everything before its last "/", "/" for an entry of the
// root, "." for a bare name.
[[nodiscard]] std::string parent_folder(std::string_view path);

}  // namespace tessel::file
