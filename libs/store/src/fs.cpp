#include "tessel/store/fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "tessel/gocompat/expected.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::store::fs {
namespace {

using gocompat::filepath::join;

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// The path as a C string; absent when it holds a NUL byte, which no file name can.
std::optional<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

const OsError kNulInPath = OsError::from_code(EINVAL);

// Closes a descriptor on every way out; the result of close is not needed by any caller.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Returns the folder that holds `path`: everything before its last "/", "/" for a file in the
// root, "." for a bare name.
std::string parent_folder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int fsync_retrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

std::expected<void, OsError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(OsError::last());
    }
    if (written == 0) return std::unexpected(OsError::from_code(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Writes the temporary file: created or truncated with mode 0600 (a leftover file with a wider
// mode is narrowed), filled and synced.
std::expected<void, OsError> write_synced(const std::string& path, std::string_view bytes) {
  const FileDescriptor file(
      open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode));
  if (file.get() < 0) return std::unexpected(OsError::last());
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return std::unexpected(OsError::last());
  if ((status.st_mode & 07777 & ~kFileMode) != 0 &&
      ::fchmod(file.get(), status.st_mode & kFileMode) != 0) {
    return std::unexpected(OsError::last());
  }
  TESSEL_TRY_VOID(write_all(file.get(), bytes));
  if (fsync_retrying(file.get()) != 0) return std::unexpected(OsError::last());
  return {};
}

// Syncs a folder so that a rename inside it survives a power cut. A file system that cannot sync
// folders (EINVAL) has nothing further to offer, so that counts as done.
std::expected<void, OsError> sync_folder(const std::string& folder) {
  const FileDescriptor dir(open_retrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(OsError::last());
  if (fsync_retrying(dir.get()) != 0 && errno != EINVAL) return std::unexpected(OsError::last());
  return {};
}

bool exists_following_links(const std::string& path) {
  const auto c = c_path(path);
  struct stat status {};
  return c && ::stat(c->c_str(), &status) == 0;
}

bool is_folder_following_links(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::expected<void, OsError> make_one_dir(const std::string& path) {
  if (::mkdir(path.c_str(), kFolderMode) == 0) return {};
  return std::unexpected(OsError::last());
}

std::expected<void, OsError> make_dir_all(const std::string& path) {
  if (path.empty()) return {};
  auto made = make_one_dir(path);
  if (made) return {};
  if (!made.error().is_not_found()) {
    if (is_folder_following_links(path)) return {};
    return made;
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return made;  // the working folder itself is missing
  TESSEL_TRY_VOID(make_dir_all(trimmed.substr(0, slash == 0 ? 1 : slash)));
  made = make_one_dir(path);
  if (made || is_folder_following_links(path)) return {};
  return made;
}

}  // namespace

std::expected<void, FileError> write_atomic(std::string_view target, std::string_view bytes) {
  const auto target_c = c_path(target);
  std::string temporary = std::string(target) + ".tmp";
  if (!target_c) return std::unexpected(FileError{std::move(temporary), kNulInPath});
  if (auto written = write_synced(temporary, bytes); !written) {
    return std::unexpected(FileError{std::move(temporary), written.error()});
  }
  if (::rename(temporary.c_str(), target_c->c_str()) != 0) {
    const OsError error = OsError::last();  // before the path's copy can disturb errno
    return std::unexpected(FileError{std::string(target), error});
  }
  std::string folder = parent_folder(target);
  if (auto synced = sync_folder(folder); !synced) {
    return std::unexpected(FileError{std::move(folder), synced.error()});
  }
  return {};
}

std::expected<std::string, StoreError> read_file(std::string_view path) {
  const auto c = c_path(path);
  if (!c) return std::unexpected(StoreError::io(path, kNulInPath));
  const FileDescriptor file(open_retrying(c->c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    const OsError error = OsError::last();
    if (error.is_not_found()) return std::unexpected(StoreError::not_found());
    return std::unexpected(StoreError::io(path, error));
  }
  std::string content;
  struct stat status {};
  if (::fstat(file.get(), &status) == 0 && status.st_size > 0) {
    content.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[64 * 1024];
  while (true) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(StoreError::io(path, OsError::last()));
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

std::expected<void, OsError> make_dir(std::string_view folder) {
  const auto c = c_path(folder);
  if (!c) return std::unexpected(kNulInPath);
  return make_dir_all(*c);
}

std::expected<void, StoreError> ensure_dir(std::string_view folder) {
  if (auto made = make_dir(folder); !made) {
    return std::unexpected(StoreError::io(folder, made.error()));
  }
  return {};
}

std::expected<std::vector<Entry>, OsError> read_dir(std::string_view folder) {
  const auto c = c_path(folder);
  if (!c) return std::unexpected(kNulInPath);
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(c->c_str()));
  if (!dir) return std::unexpected(OsError::last());
  std::vector<Entry> entries;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(OsError::last());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_dir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      if (::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry removed while the folder is read is simply no longer there; reporting it as
        // "not found" would make callers take the whole folder for missing.
        if (errno == ENOENT) continue;
        return std::unexpected(OsError::last());
      }
      is_dir = S_ISDIR(status.st_mode);
    }
    entries.push_back(Entry{std::string(name), is_dir});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

std::expected<std::optional<std::vector<std::string>>, OsError> record_files(
    std::string_view folder) {
  auto entries = read_dir(folder);
  if (!entries) {
    if (entries.error().is_not_found()) return std::optional<std::vector<std::string>>();
    return std::unexpected(entries.error());
  }
  std::vector<std::string> paths;
  for (const Entry& entry : *entries) {
    if (entry.is_dir || entry.name.starts_with('.') || !entry.name.ends_with(".json")) continue;
    paths.push_back(append_name(folder, entry.name));
  }
  return paths;
}

std::expected<std::optional<std::vector<std::string>>, StoreError> entity_files(
    std::string_view folder) {
  auto files = record_files(folder);
  if (!files) return std::unexpected(StoreError::io(folder, files.error()));
  return std::move(*files);
}

bool is_project_dir(std::string_view folder) {
  return exists_following_links(join({folder, "project.json"}));
}

std::expected<std::vector<std::string>, OsError> top_level_dirs(std::string_view root) {
  TESSEL_TRY(std::vector<Entry> entries, read_dir(root));
  std::vector<std::string> names;
  for (Entry& entry : entries) {
    if (entry.is_dir) names.push_back(std::move(entry.name));
  }
  return names;
}

std::expected<std::optional<std::string>, StoreError> find_project_holding(std::string_view root,
                                                                           std::string_view kind,
                                                                           std::string_view id) {
  if (!is_safe_id(id)) return std::optional<std::string>();
  auto folders = top_level_dirs(root);
  if (!folders) return std::unexpected(StoreError::not_found());
  const std::string file_name = std::string(id) + ".json";
  for (std::string& folder : *folders) {
    if (exists_following_links(join({root, folder, kind, file_name}))) {
      return std::optional<std::string>(std::move(folder));
    }
  }
  return std::optional<std::string>();
}

std::expected<std::string, StoreError> find_across_projects(std::string_view root,
                                                            std::string_view kind,
                                                            std::string_view id) {
  TESSEL_TRY(const std::optional<std::string> folder, find_project_holding(root, kind, id));
  if (!folder) return std::unexpected(StoreError::not_found());
  return join({root, *folder, kind, std::string(id) + ".json"});
}

std::expected<void, StoreError> purge_dir(std::string_view folder) {
  auto entries = read_dir(folder);
  if (!entries) {
    if (entries.error().is_not_found()) return {};
    return std::unexpected(StoreError::io(folder, entries.error()));
  }
  for (const Entry& entry : *entries) {
    if (entry.is_dir || entry.name.starts_with('.')) continue;
    const std::string path = append_name(folder, entry.name);
    if (auto removed = remove_file(path); !removed && !removed.error().is_not_found()) {
      return std::unexpected(StoreError::io(path, removed.error()));
    }
  }
  return {};
}

std::expected<void, OsError> remove_file(std::string_view path) {
  const auto c = c_path(path);
  if (!c) return std::unexpected(kNulInPath);
  if (::unlink(c->c_str()) != 0) return std::unexpected(OsError::last());
  return {};
}

}  // namespace tessel::store::fs
