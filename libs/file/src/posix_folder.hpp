// The operating system's folder handle and writable file, shared by the POSIX file system and its
// folder handles.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "tessel/file/descriptor.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"

namespace tessel::file {

// Returns the handle of the folder open as `folder` (read-only, a folder), named `path` in errors.
[[nodiscard]] std::unique_ptr<Folder> make_posix_folder(Descriptor folder, std::string path);

// Returns `relative` opened with `flags` beneath the folder open as `root`: no step of the way, a
// symbolic link included, may lead out of it (the system's EXDEV then). An invalid descriptor with
// errno set on failure.
[[nodiscard]] Descriptor open_beneath(int root, const std::string& relative, int flags,
                                      mode_t mode);

// Returns the entries of the folder open as `folder` (see FileSystem::list_folder), read from the
// descriptor's position on, which the listing moves to the folder's end.
[[nodiscard]] std::expected<std::vector<FolderEntry>, OsError> list_open_folder(int folder);

// Returns the status that the system's `status` gives.
[[nodiscard]] FileStatus file_status_of(const struct stat& status);

// Returns the status that the system's `statx` gives for the entry `name` of the folder open as
// `folder` (basic fields asked, no link followed), with FileStatus::mount_root: as statx tells it
// from Linux 5.8 on, and on older kernels by a mount id other than the folder's
// (mount_id_differs).
[[nodiscard]] std::expected<FileStatus, OsError> status_in(int folder, const char* name);

// Returns whether the folder `name` of the folder open as `folder` lies on another mount than
// `folder`, by the mount ids that /proc/self/fdinfo gives for each (those of /proc/self/mountinfo);
// false when the entry is no folder or an id cannot be read.
[[nodiscard]] bool mount_id_differs(int folder, const char* name);

// Returns the file open for writing as `file`.
[[nodiscard]] std::unique_ptr<WritableFile> make_posix_writable_file(Descriptor file);

}  // namespace tessel::file
