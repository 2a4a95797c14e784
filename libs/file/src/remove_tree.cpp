#include "tessel/file/remove_tree.hpp"

#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tessel/file/atomic_write.hpp"

namespace tessel::file {
namespace {

// How many of the deepest folders of the walk stay open; above them, one level in every this many
// stays open too, and the others are opened again from the nearest one held when the walk comes
// back up to them. So a walk holds a few hundred folders open at most for a tree thousands of
// levels deep, and opens each level at most twice.
constexpr std::size_t kHeldFolders = 128;

// One folder being emptied: its name in the level above, its handle (none once let go) and the
// entries still to remove.
struct Level {
  std::string name;
  std::unique_ptr<Folder> folder;
  std::vector<FolderEntry> entries;
};

// Returns success when `result` succeeded or failed because the entry has gone, else the failure
// naming `path`.
template <typename Value>
std::expected<void, FileError> unless_gone(const std::expected<Value, OsError>& result,
                                           std::string path) {
  if (result || result.error().is_not_found()) return {};
  return std::unexpected(FileError{std::move(path), result.error()});
}

class Removal {
 public:
  explicit Removal(Folder& top) : top_(top) {}

  std::expected<void, FileError> run(std::string_view name) {
    const auto status = top_.status(name);
    if (!status) return unless_gone(status, path_in(top_, name));
    if (status->type != FileType::kFolder) {
      return unless_gone(top_.remove_file(name), path_in(top_, name));
    }
    if (status->mount_root) {
      return std::unexpected(FileError{path_in(top_, name), OsError::from_code(EXDEV)});
    }
    device_ = status->device;
    if (auto entered = enter(top_, name); !entered) return entered;
    while (!levels_.empty()) {
      auto here = folder_at(levels_.size() - 1);
      if (!here) return std::unexpected(std::move(here).error());
      Level& level = levels_.back();
      if (level.entries.empty()) {
        const std::string folder_name = std::move(level.name);
        levels_.pop_back();
        auto above = levels_.empty() ? std::expected<Folder*, FileError>(&top_)
                                     : folder_at(levels_.size() - 1);
        if (!above) return std::unexpected(std::move(above).error());
        if (auto removed =
                unless_gone((*above)->remove_folder(folder_name), path_in(**above, folder_name));
            !removed) {
          return removed;
        }
        continue;
      }
      const FolderEntry entry = std::move(level.entries.back());
      level.entries.pop_back();
      if (entry.type == FileType::kFolder) {
        if (auto entered = enter(**here, entry.name); !entered) return entered;
        continue;
      }
      if (auto removed = unless_gone((*here)->remove_file(entry.name), path_in(**here, entry.name));
          !removed) {
        return removed;
      }
    }
    return {};
  }

 private:
  // Opens and lists the folder `name` of `holder` as a new level; a folder gone meanwhile adds
  // nothing, and one that has become a file or a link is removed as one.
  std::expected<void, FileError> enter(Folder& holder, std::string_view name) {
    // A folder on another device, or one on which a folder from elsewhere is bound, is a mount
    // inside the tree: the removal stops there rather than empty what is not the tree's.
    if (!levels_.empty()) {
      const auto status = holder.status(name);
      if (!status) return unless_gone(status, path_in(holder, name));
      if (status->type == FileType::kFolder && (status->device != device_ || status->mount_root)) {
        return std::unexpected(FileError{path_in(holder, name), OsError::from_code(EXDEV)});
      }
    }
    auto opened = holder.open_folder(name);
    if (!opened) {
      const int code = opened.error().code();
      if (code == ENOTDIR || code == ELOOP) {
        return unless_gone(holder.remove_file(name), path_in(holder, name));
      }
      return unless_gone(opened, path_in(holder, name));
    }
    auto entries = (*opened)->list();
    if (!entries) return unless_gone(entries, (*opened)->path());
    levels_.push_back(Level{std::string(name), std::move(*opened), std::move(*entries)});
    if (levels_.size() > kHeldFolders) {
      const std::size_t above = levels_.size() - 1 - kHeldFolders;
      if (above % kHeldFolders != 0) levels_[above].folder.reset();
    }
    return {};
  }

  // Returns the folder of level `index`, opening it and the levels between again by their names
  // from the nearest level held when it was let go.
  std::expected<Folder*, FileError> folder_at(std::size_t index) {
    if (levels_[index].folder) return levels_[index].folder.get();
    std::size_t from = index;
    while (from > 0 && !levels_[from - 1].folder) --from;
    Folder* holder = from == 0 ? &top_ : levels_[from - 1].folder.get();
    for (std::size_t at = from; at <= index; ++at) {
      auto opened = holder->open_folder(levels_[at].name);
      if (!opened) {
        return std::unexpected(FileError{path_in(*holder, levels_[at].name), opened.error()});
      }
      levels_[at].folder = std::move(*opened);
      holder = levels_[at].folder.get();
    }
    return levels_[index].folder.get();
  }

  Folder& top_;
  std::uint64_t device_ = 0;
  std::vector<Level> levels_;
};

}  // namespace

std::expected<void, FileError> remove_tree_in(Folder& folder, std::string_view name) {
  return Removal(folder).run(name);
}

std::expected<void, FileError> remove_tree(FileSystem& file_system, std::string_view path) {
  std::string_view trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return std::unexpected(FileError{std::string(path), OsError::from_code(EINVAL)});
  }
  auto holder = file_system.open_folder(parent_folder(trimmed), Links::kFollow);
  if (!holder) return unless_gone(holder, std::string(path));
  return remove_tree_in(**holder, name);
}

}  // namespace tessel::file
