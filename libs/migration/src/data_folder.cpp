#include "data_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "tessel/migration/backup.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

using file::OsError;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct Child {
  std::string name;
  bool is_dir;
};

// Returns every entry of the open folder `fd` (which stays open), each with whether it is a
// folder itself (links not followed; an entry whose type can't be read counts as no folder).
std::expected<std::vector<Child>, OsError> list(int fd) {
  const int copy = ::dup(fd);
  if (copy < 0) return std::unexpected(OsError::last());
  const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy));
  if (!dir) {
    const OsError error = OsError::last();
    ::close(copy);
    return std::unexpected(error);
  }
  std::vector<Child> children;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(OsError::last());
      return children;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_dir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      is_dir = ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR(status.st_mode);
    }
    children.push_back(Child{std::string(name), is_dir});
  }
}

// Removes `name` of the folder `parent` when it is no folder; a name already gone is removed.
std::expected<void, OsError> remove_entry(int parent, const std::string& name, int flags) {
  if (::unlinkat(parent, name.c_str(), flags) != 0 && errno != ENOENT) {
    return std::unexpected(OsError::last());
  }
  return {};
}

// Removes the folder `name` of `parent` with everything in it, depth first with a work list, so
// that no nesting depth exhausts the stack; links inside are removed, never followed.
std::expected<void, OsError> remove_tree(int parent, const std::string& name) {
  struct Level {
    file::Descriptor fd;
    std::vector<Child> children;
    std::size_t next = 0;
    std::string name;
  };
  std::vector<Level> levels;
  const auto enter = [&](int from, const std::string& folder) -> std::expected<bool, OsError> {
    file::Descriptor fd(::openat(from, folder.c_str(), kFolderFlags));
    if (!fd.valid()) {
      if (errno == ENOENT) return false;
      return std::unexpected(OsError::last());
    }
    auto children = list(fd.get());
    if (!children) return std::unexpected(children.error());
    levels.push_back(Level{std::move(fd), std::move(*children), 0, folder});
    return true;
  };
  auto entered = enter(parent, name);
  if (!entered) return std::unexpected(entered.error());
  while (!levels.empty()) {
    Level& top = levels.back();
    if (top.next == top.children.size()) {
      const std::string done = std::move(top.name);
      levels.pop_back();
      const int holder = levels.empty() ? parent : levels.back().fd.get();
      if (auto removed = remove_entry(holder, done, AT_REMOVEDIR); !removed) return removed;
      continue;
    }
    const Child child = top.children[top.next++];
    if (child.is_dir) {
      auto went = enter(top.fd.get(), child.name);
      if (!went) return std::unexpected(went.error());
    } else if (auto removed = remove_entry(top.fd.get(), child.name, 0); !removed) {
      return removed;
    }
  }
  return {};
}

}  // namespace

std::expected<void, Error> clear_data_folder(const Context& context) {
  const file::Descriptor root(::open(context.data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) {
    if (errno == ENOENT) return {};
    return std::unexpected(Error::io(context.data_dir, OsError::last()));
  }
  auto children = list(root.get());
  if (!children) return std::unexpected(Error::io(context.data_dir, children.error()));
  for (const Child& child : *children) {
    if (child.name == kKeptFolder || context.is_settings_file(child.name)) continue;
    auto removed = child.is_dir ? remove_tree(root.get(), child.name)
                                : remove_entry(root.get(), child.name, 0);
    if (!removed) {
      return std::unexpected(
          Error::io(store::fs::append_name(context.data_dir, child.name), removed.error()));
    }
  }
  return {};
}

std::expected<int, Error> FolderWriter::folder(std::span<const std::string_view> parts) {
  if (!root_.valid()) {
    if (auto made = file::make_dir(file_system_, data_dir_); !made) {
      return std::unexpected(Error::io(data_dir_, made.error()));
    }
    root_ = file::Descriptor(::open(data_dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_.valid()) return std::unexpected(Error::io(data_dir_, OsError::last()));
  }
  if (parts.empty()) return root_.get();
  std::string relative;
  for (const std::string_view part : parts) {
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  if (cached_.valid() && relative == cached_relative_) return cached_.get();
  cached_.reset();
  file::Descriptor current;
  std::string path = data_dir_;
  for (const std::string_view part : parts) {
    const int holder = current.valid() ? current.get() : root_.get();
    const std::string name(part);
    path = store::fs::append_name(path, name);
    if (::mkdirat(holder, name.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(Error::io(path, OsError::last()));
    }
    file::Descriptor next(::openat(holder, name.c_str(), kFolderFlags));
    if (!next.valid()) return std::unexpected(Error::io(path, OsError::last()));
    current = std::move(next);
  }
  cached_ = std::move(current);
  cached_relative_ = std::move(relative);
  return cached_.get();
}

std::expected<file::Descriptor, Error> FolderWriter::create_file(
    std::span<const std::string_view> parts, std::string_view name) {
  auto holder = folder(parts.first(parts.size() - 1));
  if (!holder) return std::unexpected(holder.error());
  const std::string file_name(parts.back());
  file::Descriptor file(::openat(*holder, file_name.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                 0600));
  if (!file.valid()) {
    return std::unexpected(Error::io(store::fs::append_name(data_dir_, name), OsError::last()));
  }
  return file;
}

}  // namespace tessel::migration::backup
