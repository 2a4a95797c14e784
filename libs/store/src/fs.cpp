/*
 * Lists, reads and removes the store's files through a FileSystem, and finds the project folder
 * that holds a record. Record listings take names that end in .json and do not start with a dot,
 * if they are regular files or symbolic links to one. Listings report a missing folder apart from
 * other failures, so that callers can treat it as empty. The searches across projects walk the
 * top-level folders in name order and stop at the first that has the file.
 */
#include "tessel/store/fs.hpp"

#include <algorithm>
#include <cerrno>

#include "tessel/base/expected.hpp"
#include "tessel/base/parts.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::store::fs {
namespace {

using gocompat::filepath::join;

// How many entries of a folder make it worth a thread to examine them.
constexpr std::size_t kLeastExaminedEach = 512;

// Whether a failed lookup of a path means that nothing is there: the entry or a folder on its
// way is missing, or something on its way is not a folder.
[[nodiscard]] bool means_absent(const file::OsError& error) {
  // ENOTDIR comes up when, say, a/project.json is looked up while a is a plain file: nothing can
  // be there, so it counts as absence and not as a failure.
  return error.is_not_found() || error.code() == ENOTDIR;
}

// Whether a folder entry that is not itself a regular file is a symbolic link to one.
[[nodiscard]] bool leads_to_regular_file(file::FileSystem& file_system,
                                         const file::FolderEntry& entry, std::string_view path) {
  if (entry.type != file::FileType::kSymbolicLink) return false;
  const auto status = file_system.status(path, file::Links::kFollow);
  // A dangling link or a failed lookup gives false, so such an entry is left out of the listings
  // without an error.
  return status && status->type == file::FileType::kRegular;
}

// Returns what a listing found as entries sorted by name.
[[nodiscard]] std::vector<Entry> sorted_entries(std::vector<file::FolderEntry> listed) {
  std::vector<Entry> entries;
  entries.reserve(listed.size());
  for (file::FolderEntry& entry : listed) {
    // The entry's own type decides, so a symbolic link to a folder is not counted as a folder.
    entries.push_back(Entry{std::move(entry.name), entry.type == file::FileType::kFolder});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

// Whether the status of a folder's project.json, found or not, says that the folder is a
// project's; `marker` names that file in the error.
[[nodiscard]] std::expected<bool, StoreError> holds_project_file(
    const std::expected<file::FileStatus, file::OsError>& status, std::string_view marker) {
  // Anything found under the name counts, whatever its type. A lookup that fails for another
  // reason than absence leaves the question open and is passed up as an error, not as a no.
  if (status) return true;
  if (means_absent(status.error())) return false;
  return std::unexpected(StoreError::io(marker, status.error()));
}

}  // namespace

std::expected<std::string, StoreError> read_file(file::FileSystem& file_system,
                                                 std::string_view path) {
  auto content = file_system.read_file(path, kMaxRecordFileBytes);
  if (content) return std::move(*content);
  // A missing file becomes the plain not-found error, so that callers can tell it from a real read
  // failure, which keeps its path and cause.
  if (content.error().is_not_found()) return std::unexpected(StoreError::not_found());
  return std::unexpected(StoreError::io(path, content.error()));
}

std::expected<void, StoreError> ensure_dir(file::FileSystem& file_system, std::string_view folder) {
  if (auto made = file::make_dir(file_system, folder); !made) {
    return std::unexpected(StoreError::io(folder, made.error()));
  }
  return {};
}

// The error stays an OsError here so that the caller can still ask whether the folder was merely
// missing.
std::expected<std::vector<Entry>, file::OsError> read_dir(file::FileSystem& file_system,
                                                          std::string_view folder) {
  TESSEL_TRY(std::vector<file::FolderEntry> listed, file_system.list_folder(folder));
  return sorted_entries(std::move(listed));
}

std::expected<std::vector<Entry>, file::OsError> read_dir(file::Folder& folder) {
  TESSEL_TRY(std::vector<file::FolderEntry> listed, folder.list());
  return sorted_entries(std::move(listed));
}

// An empty optional means that the folder does not exist; an empty vector means that it exists
// without record files.
std::expected<std::optional<std::vector<std::string>>, file::OsError> record_files(
    file::FileSystem& file_system, std::string_view folder) {
  auto entries = file_system.list_folder(folder);
  if (!entries) {
    if (entries.error().is_not_found()) return std::optional<std::vector<std::string>>();
    return std::unexpected(entries.error());
  }
  std::vector<std::string> paths;
  for (const file::FolderEntry& entry : *entries) {
    if (entry.name.starts_with('.') || !entry.name.ends_with(".json")) continue;
    std::string path = append_name(folder, entry.name);
    // Only entries that are not plain files cost a further lookup, and only when they are links.
    if (entry.type != file::FileType::kRegular &&
        !leads_to_regular_file(file_system, entry, path)) {
      continue;
    }
    paths.push_back(std::move(path));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Finds the same files as record_files, but with the status of each regular one, so that a caller
// can tell whether a file changed without reading it. An empty optional again means a missing
// folder.
std::expected<std::optional<std::vector<RecordFile>>, file::OsError> examined_record_files(
    file::FileSystem& file_system, std::string_view folder) {
  auto opened = file_system.open_folder(folder, file::Links::kFollow);
  if (!opened) {
    if (opened.error().is_not_found()) return std::optional<std::vector<RecordFile>>();
    return std::unexpected(opened.error());
  }
  file::Folder& handle = **opened;
  auto entries = handle.list();
  if (!entries) {
    // The folder can vanish between being opened and being listed; that counts as missing too.
    if (entries.error().is_not_found()) return std::optional<std::vector<RecordFile>>();
    return std::unexpected(entries.error());
  }
  // These pointers lead into the listing, which must stay unaltered until the examination below is
  // done.
  std::vector<const file::FolderEntry*> named;
  named.reserve(entries->size());
  for (const file::FolderEntry& entry : *entries) {
    if (!entry.name.starts_with('.') && entry.name.ends_with(".json")) named.push_back(&entry);
  }
  // In name order, which is the order of their paths: one folder's prefix is the same for all.
  std::sort(named.begin(), named.end(), [](const file::FolderEntry* a, const file::FolderEntry* b) {
    return a->name < b->name;
  });
  // A large folder's entries are examined on a few threads: a cold start examines tens of
  // thousands of them before it reads the first. An entry that is no record file keeps no path.
  std::vector<RecordFile> files(named.size());
  // Each call writes only the slot of its own index, so the threads need no lock and the name
  // order survives. The file system and the opened folder are used from several threads at once
  // here.
  base::for_each_index(named.size(), kLeastExaminedEach, [&](std::size_t at) {
    const file::FolderEntry& entry = *named[at];
    std::string path = append_name(folder, entry.name);
    if (entry.type == file::FileType::kRegular) {
      const auto status = handle.status(entry.name);
      const bool regular = status && status->type == file::FileType::kRegular;
      // A file whose status cannot be read, or that is no longer regular, stays in the list
      // without a status. The caller then has nothing to match a held record against and must read
      // the file.
      files[at] = RecordFile{std::move(path), regular ? std::optional(*status) : std::nullopt};
    } else if (leads_to_regular_file(file_system, entry, path)) {
      // A link carries no status either, so its target is never taken as unchanged.
      files[at] = RecordFile{std::move(path), std::nullopt};
    }
  });
  // Entries that were neither regular files nor links to one left their slot with an empty path;
  // they go only now, because erasing during the examination would shift the slots.
  std::erase_if(files, [](const RecordFile& file) { return file.path.empty(); });
  return files;
}

std::expected<std::optional<std::vector<std::string>>, StoreError> entity_files(
    file::FileSystem& file_system, std::string_view folder) {
  auto files = record_files(file_system, folder);
  if (!files) return std::unexpected(StoreError::io(folder, files.error()));
  return std::move(*files);
}

std::expected<bool, StoreError> is_project_dir(file::FileSystem& file_system,
                                               std::string_view folder) {
  const std::string marker = join({folder, "project.json"});
  return holds_project_file(file_system.status(marker, file::Links::kFollow), marker);
}

std::expected<bool, StoreError> is_project_dir(file::Folder& data_folder, std::string_view name) {
  // The lookup is relative to the opened data folder; the full path serves only the error text.
  const std::string relative = std::string(name) + "/project.json";
  return holds_project_file(data_folder.status_beneath(relative),
                            file::path_in(data_folder, relative));
}

// True means that the question could be answered, even with no: a folder without project.json can
// be examined. Only a lookup failure other than absence makes this false.
bool can_be_examined(file::FileSystem& file_system, std::string_view folder) {
  return is_project_dir(file_system, folder).has_value();
}

std::expected<std::vector<std::string>, file::OsError> top_level_dirs(file::FileSystem& file_system,
                                                                      std::string_view root) {
  TESSEL_TRY(std::vector<Entry> entries, read_dir(file_system, root));
  std::vector<std::string> names;
  for (Entry& entry : entries) {
    if (entry.is_dir) names.push_back(std::move(entry.name));
  }
  return names;
}

std::expected<std::optional<std::string>, StoreError> find_project_holding(
    file::FileSystem& file_system, std::string_view root, std::string_view kind,
    std::string_view id) {
  // An id that is_safe_id turns down never becomes part of a path; it is simply not found.
  if (!is_safe_id(id)) return std::optional<std::string>();
  auto folders = top_level_dirs(file_system, root);
  if (!folders) {
    if (folders.error().is_not_found()) return std::optional<std::string>();
    return std::unexpected(StoreError::io(root, folders.error()));
  }
  const std::string file_name = std::string(id) + ".json";
  for (std::string& folder : *folders) {
    const std::string candidate = join({root, folder, kind, file_name});
    const auto status = file_system.status(candidate, file::Links::kFollow);
    // The first folder in name order wins: if both a and b held the id, the answer would be a.
    if (status) return std::optional<std::string>(std::move(folder));
    // A failed lookup is reported only when the project folder itself can be examined. Otherwise
    // the folder is passed over, so that one unreadable folder does not block the search in the
    // others.
    if (!means_absent(status.error()) && can_be_examined(file_system, join({root, folder}))) {
      return std::unexpected(StoreError::io(candidate, status.error()));
    }
  }
  return std::optional<std::string>();
}

std::expected<std::string, StoreError> find_across_projects(file::FileSystem& file_system,
                                                            std::string_view root,
                                                            std::string_view kind,
                                                            std::string_view id) {
  TESSEL_TRY(const std::optional<std::string> folder,
             find_project_holding(file_system, root, kind, id));
  if (!folder) return std::unexpected(StoreError::not_found());
  return join({root, *folder, kind, std::string(id) + ".json"});
}

std::expected<void, StoreError> purge_dir(file::FileSystem& file_system, std::string_view folder) {
  auto entries = read_dir(file_system, folder);
  if (!entries) {
    if (entries.error().is_not_found()) return {};
    return std::unexpected(StoreError::io(folder, entries.error()));
  }
  bool removed_any = false;
  for (const Entry& entry : *entries) {
    // Subfolders and dot files stay, and so does the folder itself.
    if (entry.is_dir || entry.name.starts_with('.')) continue;
    const std::string path = append_name(folder, entry.name);
    if (auto removed = remove_file(file_system, path); !removed) {
      // A file that someone else removed since the listing is as good as purged.
      if (removed.error().is_not_found()) continue;
      return std::unexpected(StoreError::io(path, removed.error()));
    }
    removed_any = true;
  }
  // One sync after the last removal covers them all; without it a crash could bring removed files
  // back. When nothing was removed there is nothing to make durable.
  if (!removed_any) return {};
  return sync_folder(file_system, folder);
}

std::expected<void, StoreError> sync_folder(file::FileSystem& file_system,
                                            std::string_view folder) {
  if (auto synced = file_system.sync_folder(folder); !synced) {
    return std::unexpected(StoreError::io(folder, synced.error()));
  }
  return {};
}

std::expected<void, file::OsError> remove_file(file::FileSystem& file_system,
                                               std::string_view path) {
  return file_system.remove_file(path);
}

}  // namespace tessel::store::fs
