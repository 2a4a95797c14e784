#include "tessel/file/remove_tree.hpp"

#include <string>
#include <utility>
#include <vector>

namespace tessel::file {
namespace {

// One folder being emptied: its path and the entries still to remove.
struct Level {
  std::string path;
  std::vector<FolderEntry> entries;
};

// Returns the path of `name` in `folder`: a "/" between them unless the folder ends with one.
std::string entry_in(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

// Returns success when `result` succeeded or failed because the entry has gone, else the failure
// naming `path`.
template <typename Value>
std::expected<void, FileError> unless_gone(const std::expected<Value, OsError>& result,
                                           const std::string& path) {
  if (result || result.error().is_not_found()) return {};
  return std::unexpected(FileError{path, result.error()});
}

}  // namespace

std::expected<void, FileError> remove_tree(FileSystem& file_system, std::string_view path) {
  std::string top(path);
  const auto top_status = file_system.status(top, Links::kDoNotFollow);
  if (!top_status) return unless_gone(top_status, top);
  if (top_status->type != FileType::kFolder) return unless_gone(file_system.remove_file(top), top);

  std::vector<Level> levels;
  auto add_level = [&](std::string folder) -> std::expected<void, FileError> {
    auto entries = file_system.list_folder(folder);
    if (!entries) return unless_gone(entries, folder);
    levels.push_back(Level{std::move(folder), std::move(*entries)});
    return {};
  };
  if (auto added = add_level(std::move(top)); !added) return added;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.entries.empty()) {
      const std::string folder = std::move(level.path);
      levels.pop_back();
      if (auto removed = unless_gone(file_system.remove_folder(folder), folder); !removed) {
        return removed;
      }
      continue;
    }
    const FolderEntry entry = std::move(level.entries.back());
    level.entries.pop_back();
    std::string entry_path = entry_in(level.path, entry.name);
    if (entry.type == FileType::kFolder) {
      if (auto added = add_level(std::move(entry_path)); !added) return added;
      continue;
    }
    if (auto removed = unless_gone(file_system.remove_file(entry_path), entry_path); !removed) {
      return removed;
    }
  }
  return {};
}

}  // namespace tessel::file
