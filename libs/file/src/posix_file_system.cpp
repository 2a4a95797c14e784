#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "posix_folder.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/file/change_watch.hpp"
#include "tessel/file/descriptor.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/filepath.hpp"

namespace tessel::file {
namespace {

// The path as a C string; absent when it holds a NUL byte, which no file name can.
[[nodiscard]] std::optional<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

[[nodiscard]] std::unexpected<OsError> nul_in_path() {
  return std::unexpected(OsError::from_code(EINVAL));
}
[[nodiscard]] std::unexpected<OsError> last_error() { return std::unexpected(OsError::last()); }

[[nodiscard]] int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

[[nodiscard]] int fsync_retrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

[[nodiscard]] FileType type_of(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kRegular;
  if (S_ISDIR(mode)) return FileType::kFolder;
  if (S_ISLNK(mode)) return FileType::kSymbolicLink;
  return FileType::kOther;
}

class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : file_(fd) {}

  [[nodiscard]] std::expected<void, OsError> append(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return last_error();
      }
      if (written == 0) return std::unexpected(OsError::from_code(EIO));
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> sync() override {
    if (fsync_retrying(file_.get()) != 0) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> close() override {
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (::close(file_.release()) != 0) return last_error();
    return {};
  }

 private:
  Descriptor file_;
};

// Whether changes to the file system of `folder` can be missed by inotify, which tells only of
// changes made through this machine's kernel: those of a network file system's other clients,
// or of a user-space file system's own process, never reach it.
[[nodiscard]] bool changes_can_bypass_kernel(int folder) {
  struct statfs system {};
  if (::fstatfs(folder, &system) != 0) return true;
  constexpr long kCifs = 0xFF534D42;
  constexpr long kSmb2 = 0xFE534D42;
  constexpr long kFuse = 0x65735546;
  constexpr long kCeph = 0x00C36400;
  constexpr long kAfs = 0x5346414F;
  constexpr long kNinePee = 0x01021997;
  constexpr long kVirtualBoxShared = 0x786F4256;
  switch (static_cast<long>(system.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CODA_SUPER_MAGIC:
    case kCifs:
    case kSmb2:
    case kFuse:
    case kCeph:
    case kAfs:
    case kNinePee:
    case kVirtualBoxShared:
      return true;
    default:
      return false;
  }
}

// The process's one inotify instance (the system grants a user only a few), shared by every watch:
// it collects what the instance tells and hands each watch the changes of its own folders. Two
// watches of one folder share the system's watch, which ends with the last of them.
class InotifyHub {
 public:
  // What the hub keeps for one watch: the changes not yet collected.
  struct Subscriber {
    std::vector<FolderChange> pending;
    bool overflowed = false;
  };

  explicit InotifyHub(Descriptor instance) : instance_(std::move(instance)) {}

  // Returns the hub, or none when the system gives no instance. It is never destroyed, as watches
  // held by objects of static lifetime end on the way out.
  [[nodiscard]] static InotifyHub* shared() {
    static InotifyHub* const hub = []() -> InotifyHub* {
      Descriptor instance(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
      if (!instance.valid()) return nullptr;
      return std::make_unique<InotifyHub>(std::move(instance)).release();
    }();
    return hub;
  }

  [[nodiscard]] std::expected<int, OsError> add(Subscriber& subscriber, const std::string& path,
                                                std::uint32_t events) {
    const std::lock_guard lock(mutex_);
    const int token = ::inotify_add_watch(instance_.get(), path.c_str(), events);
    if (token < 0) return last_error();
    watchers_[token].insert(&subscriber);
    return token;
  }

  void remove(Subscriber& subscriber, int token) {
    const std::lock_guard lock(mutex_);
    drop(subscriber, token);
  }

  // Ends every watch of `subscriber`, which goes away.
  void detach(Subscriber& subscriber) {
    const std::lock_guard lock(mutex_);
    std::vector<int> tokens;
    for (const auto& [token, subscribers] : watchers_) {
      if (subscribers.contains(&subscriber)) tokens.push_back(token);
    }
    for (const int token : tokens) drop(subscriber, token);
  }

  [[nodiscard]] std::expected<Changes, OsError> collect(Subscriber& subscriber) {
    const std::lock_guard lock(mutex_);
    TESSEL_TRY_VOID(drain());
    Changes found{std::move(subscriber.pending), subscriber.overflowed};
    subscriber.pending.clear();
    subscriber.overflowed = false;
    return found;
  }

 private:
  // More changes than a watch is kept for between two collections; past it they count as lost.
  static constexpr std::size_t kMaxPending = 16384;

  void drop(Subscriber& subscriber, int token) {
    const auto found = watchers_.find(token);
    if (found == watchers_.end()) return;
    found->second.erase(&subscriber);
    if (!found->second.empty()) return;
    (void)::inotify_rm_watch(instance_.get(), token);
    watchers_.erase(found);
  }

  // Hands every change the instance has queued to the watches of its folder.
  [[nodiscard]] std::expected<void, OsError> drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
      const ssize_t length = ::read(instance_.get(), buffer, sizeof buffer);
      if (length < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return {};
        return last_error();
      }
      if (length == 0) return {};
      for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += sizeof(inotify_event) + event->len;
        dispatch(*event);
      }
    }
  }

  void dispatch(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      for (auto& [token, subscribers] : watchers_) {
        for (Subscriber* subscriber : subscribers) lose_changes(*subscriber);
      }
      return;
    }
    const auto found = watchers_.find(event.wd);
    if (found == watchers_.end()) return;
    const bool of_folder =
        (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0;
    if (!of_folder && event.len == 0) return;
    for (Subscriber* subscriber : found->second) {
      if (subscriber->overflowed) continue;
      if (subscriber->pending.size() >= kMaxPending) {
        lose_changes(*subscriber);
        continue;
      }
      subscriber->pending.push_back(
          FolderChange{event.wd, of_folder ? std::string() : std::string(event.name)});
    }
    // The system has ended this watch (its folder is gone): nothing more comes for it.
    if ((event.mask & IN_IGNORED) != 0) watchers_.erase(found);
  }

  static void lose_changes(Subscriber& subscriber) {
    subscriber.pending.clear();
    subscriber.overflowed = true;
  }

  std::mutex mutex_;
  Descriptor instance_;
  std::map<int, std::set<Subscriber*>> watchers_;  // by the system's watch
};

class PosixFileSystem;

// A watch of folders through the process's inotify instance. A folder is watched through a handle
// opened as the file system opens every folder (beneath its root), so the watch follows exactly
// the folder whose status it returns.
class InotifyWatch final : public ChangeWatch {
 public:
  InotifyWatch(const PosixFileSystem& file_system, InotifyHub& hub)
      : file_system_(file_system), hub_(hub) {}
  ~InotifyWatch() override { hub_.detach(subscriber_); }
  InotifyWatch(const InotifyWatch&) = delete;
  InotifyWatch& operator=(const InotifyWatch&) = delete;

  [[nodiscard]] std::expected<WatchedFolder, OsError> watch(std::string_view path) override;

  void unwatch(std::int64_t token) override { hub_.remove(subscriber_, static_cast<int>(token)); }

  [[nodiscard]] std::expected<Changes, OsError> changes() override {
    return hub_.collect(subscriber_);
  }

 private:
  const PosixFileSystem& file_system_;
  InotifyHub& hub_;
  InotifyHub::Subscriber subscriber_;
};

// Resolves paths inside a root folder beneath it; paths elsewhere (and the root itself) resolve
// as the system resolves them. An empty root confines nothing.
class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(std::string root = {}) : root_(std::move(root)) {}

  [[nodiscard]] std::unique_ptr<ChangeWatch> watch_changes() override {
    InotifyHub* const hub = InotifyHub::shared();
    if (hub == nullptr) return nullptr;
    return std::make_unique<InotifyWatch>(*this, *hub);
  }

  std::expected<std::unique_ptr<Folder>, OsError> open_folder(std::string_view path,
                                                              Links links) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    const int follow = links == Links::kFollow ? 0 : O_NOFOLLOW;
    Descriptor folder = open_path(*c, O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow);
    if (!folder.valid()) return last_error();
    return make_posix_folder(std::move(folder), *c);
  }

  std::expected<std::unique_ptr<WritableFile>, OsError> create_file(std::string_view path,
                                                                    Existing existing,
                                                                    unsigned permissions) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    const int how = existing == Existing::kFail ? O_EXCL | O_NOFOLLOW : O_TRUNC;
    Descriptor file = open_path(*c, O_WRONLY | O_CREAT | O_CLOEXEC | how, permissions);
    if (!file.valid()) return last_error();
    return std::make_unique<PosixWritableFile>(file.release());
  }

  [[nodiscard]] std::expected<std::string, OsError> read_file(std::string_view path,
                                                              std::size_t max_bytes) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // Without O_NONBLOCK, opening a pipe would wait for a writer; the type check below then
    // refuses it before any read.
    const Descriptor file = open_path(*c, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (!file.valid()) return last_error();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return last_error();
    if (S_ISDIR(status.st_mode)) return std::unexpected(OsError::from_code(EISDIR));
    if (!S_ISREG(status.st_mode)) return std::unexpected(OsError::not_regular_file());
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > max_bytes) return std::unexpected(OsError::from_code(EFBIG));
    // Read straight into the content, with room for one byte more than the size read, so that a
    // file that has grown since is seen by the first read that fills it.
    const std::size_t most = max_bytes == SIZE_MAX ? max_bytes : max_bytes + 1;
    std::string content(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t length = 0;
    while (true) {
      if (length == content.size()) {
        if (length >= most) return std::unexpected(OsError::from_code(EFBIG));
        content.resize(length > most / 2 ? most : std::max<std::size_t>(length * 2, 4096));
      }
      const ssize_t got = ::read(file.get(), content.data() + length, content.size() - length);
      if (got < 0) {
        if (errno == EINTR) continue;
        return last_error();
      }
      if (got == 0) break;
      length += static_cast<std::size_t>(got);
      // The file has grown since its size was read.
      if (length > max_bytes) return std::unexpected(OsError::from_code(EFBIG));
    }
    content.resize(length);
    return content;
  }

  [[nodiscard]] std::expected<void, OsError> rename(std::string_view from,
                                                    std::string_view to) override {
    const auto c_from = c_path(from);
    const auto c_to = c_path(to);
    if (!c_from || !c_to) return nul_in_path();
    auto source = entry_at(*c_from);
    if (!source) return std::unexpected(source.error());
    auto target = entry_at(*c_to);
    if (!target) return std::unexpected(target.error());
    if (::renameat(source->at(), source->name.c_str(), target->at(), target->name.c_str()) != 0) {
      return last_error();
    }
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> remove_file(std::string_view path) override {
    return unlink_entry(path, 0);
  }

  [[nodiscard]] std::expected<void, OsError> remove_folder(std::string_view path) override {
    return unlink_entry(path, AT_REMOVEDIR);
  }

  [[nodiscard]] std::expected<void, OsError> make_folder(std::string_view path,
                                                         unsigned permissions) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    auto entry = entry_at(*c);
    if (!entry) return std::unexpected(entry.error());
    if (::mkdirat(entry->at(), entry->name.c_str(), permissions) != 0) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> sync_folder(std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    const Descriptor folder = open_path(*c, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!folder.valid()) return last_error();
    // EINVAL: the file system cannot sync folders, so there is nothing further to do.
    if (fsync_retrying(folder.get()) != 0 && errno != EINVAL) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<std::vector<FolderEntry>, OsError> list_folder(
      std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    const Descriptor opened = open_path(*c, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!opened.valid()) return last_error();
    return list_open_folder(opened.get());
  }

  [[nodiscard]] std::expected<FileStatus, OsError> status(std::string_view path,
                                                          Links links) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    struct stat status {};
    if (!below_root(*c)) {
      const int result =
          links == Links::kFollow ? ::stat(c->c_str(), &status) : ::lstat(c->c_str(), &status);
      if (result != 0) return last_error();
    } else if (links == Links::kFollow) {
      const Descriptor entry = open_path(*c, O_PATH | O_CLOEXEC);
      if (!entry.valid() || ::fstat(entry.get(), &status) != 0) return last_error();
    } else {
      auto entry = entry_at(*c);
      if (!entry) return std::unexpected(entry.error());
      if (::fstatat(entry->at(), entry->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return last_error();
      }
    }
    return file_status_of(status);
  }

  [[nodiscard]] std::expected<std::string, OsError> read_link(std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    auto entry = entry_at(*c);
    if (!entry) return std::unexpected(entry.error());
    std::string text(256, '\0');
    while (true) {
      const ssize_t length =
          ::readlinkat(entry->at(), entry->name.c_str(), text.data(), text.size());
      if (length < 0) return last_error();
      if (static_cast<std::size_t>(length) < text.size()) {
        text.resize(static_cast<std::size_t>(length));
        return text;
      }
      text.resize(text.size() * 2);
    }
  }

  [[nodiscard]] std::expected<std::string, OsError> canonical_path(std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // The entry must be reachable as every other call reaches it before its path is resolved.
    if (!open_path(*c, O_PATH | O_CLOEXEC).valid()) return last_error();
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(c->c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return last_error();
    return std::string(resolved.get());
  }

 private:
  friend class InotifyWatch;

  // An entry named relative to a folder: the folder's descriptor (none for the working folder,
  // with `name` the whole path) and the name.
  struct Entry {
    Descriptor folder;
    std::string name;
    [[nodiscard]] int at() const { return folder.valid() ? folder.get() : AT_FDCWD; }
  };

  // Returns the part of `path` below the root, or none when `path` is not inside the root.
  [[nodiscard]] std::optional<std::string_view> below_root(std::string_view path) const {
    if (root_.empty() || !path.starts_with(root_)) return std::nullopt;
    std::string_view rest = path.substr(root_.size());
    if (root_ != "/" && !rest.starts_with('/')) return std::nullopt;
    while (rest.starts_with('/')) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    return rest;
  }

  // Opens `path` with `flags`; a path inside the root is resolved beneath it.
  [[nodiscard]] Descriptor open_path(const std::string& path, int flags, mode_t mode = 0) const {
    const auto relative = below_root(path);
    if (!relative) return Descriptor(open_retrying(path.c_str(), flags, mode));
    const Descriptor root(open_retrying(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) return Descriptor();
    return open_beneath(root.get(), std::string(*relative), flags, mode);
  }

  // Returns the entry `path` names as its folder, opened (beneath the root for a path inside
  // it), and its last name.
  [[nodiscard]] std::expected<Entry, OsError> entry_at(const std::string& path) const {
    const auto relative = below_root(path);
    if (!relative) return Entry{Descriptor(), path};
    const std::size_t slash = relative->rfind('/');
    std::string name(slash == std::string_view::npos ? *relative : relative->substr(slash + 1));
    const std::string folder = slash == std::string_view::npos
                                   ? root_
                                   : root_ + "/" + std::string(relative->substr(0, slash));
    Descriptor opened = open_path(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (!opened.valid()) return last_error();
    return Entry{std::move(opened), std::move(name)};
  }

  [[nodiscard]] std::expected<void, OsError> unlink_entry(std::string_view path, int flags) const {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    auto entry = entry_at(*c);
    if (!entry) return std::unexpected(entry.error());
    if (::unlinkat(entry->at(), entry->name.c_str(), flags) != 0) return last_error();
    return {};
  }

  std::string root_;
};

std::expected<WatchedFolder, OsError> InotifyWatch::watch(std::string_view path) {
  const auto c = c_path(path);
  if (!c) return nul_in_path();
  const Descriptor folder = file_system_.open_path(*c, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (!folder.valid()) return last_error();
  if (changes_can_bypass_kernel(folder.get())) return std::unexpected(OsError::from_code(ENOTSUP));
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) return last_error();
  // The folder is named through its handle, so that the watch lands on the folder opened, not on
  // whatever its path leads to by now.
  const std::string handle = "/proc/self/fd/" + std::to_string(folder.get());
  constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_ONLYDIR;
  TESSEL_TRY(const int token, hub_.add(subscriber_, handle, kEvents));
  return WatchedFolder{token, file_status_of(status)};
}

}  // namespace

// Where the kernel has no openat2, each element is entered without following a link instead, and
// ".." is refused.
Descriptor open_beneath(int root, const std::string& relative, int flags, mode_t mode) {
  // A path that goes through ".." (a link inside the folder such as "../sources/page.json") fails
  // with EAGAIN when a rename anywhere on the machine races its lookup, as the kernel cannot then
  // be sure the ".." stayed beneath; it asks the caller to try again. Saves rename all the time,
  // so the open is tried again a bounded number of times rather than failing a read at random.
  constexpr int kMostRaces = 1000;
  static std::atomic<bool> without_openat2{false};
  if (!without_openat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH;
    long fd;
    int races = 0;
    do {
      fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || (errno == EAGAIN && ++races < kMostRaces)));
    if (fd >= 0 || errno != ENOSYS) return Descriptor(static_cast<int>(fd));
    without_openat2.store(true, std::memory_order_relaxed);
  }
  Descriptor current;
  std::string_view rest = relative;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string element(rest.substr(0, slash));
    const int at = current.valid() ? current.get() : root;
    if (element == "..") {
      errno = EXDEV;
      return Descriptor();
    }
    if (slash == std::string_view::npos) {
      return Descriptor(
          ::openat(at, element.empty() ? "." : element.c_str(), flags | O_NOFOLLOW, mode));
    }
    rest.remove_prefix(slash + 1);
    if (element.empty() || element == ".") continue;
    Descriptor next(::openat(at, element.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return next;
    current = std::move(next);
  }
}

std::expected<std::vector<FolderEntry>, OsError> list_open_folder(int folder) {
  // The entries are read from the descriptor itself, a buffer at a time, rather than through a
  // folder stream: a stream would check the descriptor and set its flags again, three system
  // calls more for every folder listed.
  constexpr std::size_t kBufferSize = 32 * 1024;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::vector<FolderEntry> entries;
  while (true) {
    const ssize_t got = ::getdents64(folder, buffer.get(), kBufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      dirent64 entry{};
      // Records are packed by the kernel; copying the fixed part keeps every read aligned.
      std::memcpy(&entry, buffer.get() + at, offsetof(dirent64, d_name));
      const char* const raw_name = buffer.get() + at + offsetof(dirent64, d_name);
      at += entry.d_reclen;
      const std::string_view name = raw_name;
      if (name == "." || name == "..") continue;
      FileType type = FileType::kOther;
      switch (entry.d_type) {
        case DT_REG:
          type = FileType::kRegular;
          break;
        case DT_DIR:
          type = FileType::kFolder;
          break;
        case DT_LNK:
          type = FileType::kSymbolicLink;
          break;
        case DT_UNKNOWN: {
          struct stat status {};
          if (::fstatat(folder, raw_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry removed while the folder is read is simply no longer there; reporting it
            // as "not found" would make callers take the whole folder for missing.
            if (errno == ENOENT) continue;
            return last_error();
          }
          type = type_of(status.st_mode);
          break;
        }
        default:
          break;
      }
      entries.push_back(FolderEntry{std::string(name), type});
    }
  }
  return entries;
}

FileStatus file_status_of(const struct stat& status) {
  return FileStatus{.type = type_of(status.st_mode),
                    .size = static_cast<std::uint64_t>(status.st_size),
                    .permissions = static_cast<unsigned>(status.st_mode & 07777),
                    .modified_seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec),
                    .modified_nanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec),
                    .device = static_cast<std::uint64_t>(status.st_dev),
                    .inode = static_cast<std::uint64_t>(status.st_ino),
                    .changed_seconds = static_cast<std::int64_t>(status.st_ctim.tv_sec),
                    .changed_nanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec),
                    .link_count = static_cast<std::uint64_t>(status.st_nlink)};
}

namespace {

// Returns the mount id that /proc/self/fdinfo gives for the descriptor `descriptor`, or none.
std::optional<std::uint64_t> mount_id_of(int descriptor) {
  const std::string path = "/proc/self/fdinfo/" + std::to_string(descriptor);
  const Descriptor info(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!info.valid()) return std::nullopt;
  char buffer[1024];
  std::string text;
  while (true) {
    const ssize_t got = ::read(info.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  constexpr std::string_view kField = "mnt_id:";
  std::size_t at = text.find(kField);
  if (at == std::string::npos || (at != 0 && text[at - 1] != '\n')) return std::nullopt;
  at += kField.size();
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::uint64_t id = 0;
  bool digits = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    id = id * 10 + static_cast<std::uint64_t>(text[at] - '0');
    digits = true;
  }
  if (!digits) return std::nullopt;
  return id;
}

}  // namespace

bool mount_id_differs(int folder, const char* name) {
  const Descriptor entry(::openat(folder, name, O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
  if (!entry.valid()) return false;
  const auto above = mount_id_of(folder);
  const auto here = mount_id_of(entry.get());
  return above && here && *above != *here;
}

std::expected<FileStatus, OsError> status_in(int folder, const char* name) {
  struct statx extended {};
  if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &extended) !=
      0) {
    return last_error();
  }
  FileStatus status{.type = type_of(extended.stx_mode),
                    .size = extended.stx_size,
                    .permissions = static_cast<unsigned>(extended.stx_mode & 07777),
                    .modified_seconds = extended.stx_mtime.tv_sec,
                    .modified_nanoseconds = static_cast<std::int64_t>(extended.stx_mtime.tv_nsec),
                    .device = static_cast<std::uint64_t>(
                        ::makedev(extended.stx_dev_major, extended.stx_dev_minor)),
                    .inode = extended.stx_ino,
                    .changed_seconds = extended.stx_ctime.tv_sec,
                    .changed_nanoseconds = static_cast<std::int64_t>(extended.stx_ctime.tv_nsec),
                    .link_count = extended.stx_nlink};
  if (status.type == FileType::kFolder) {
    if ((extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
      status.mount_root = (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    } else {
      status.mount_root = mount_id_differs(folder, name);
    }
  }
  return status;
}

std::unique_ptr<WritableFile> make_posix_writable_file(Descriptor file) {
  return std::make_unique<PosixWritableFile>(file.release());
}

FileSystem& posix_file_system() {
  static PosixFileSystem file_system;
  return file_system;
}

std::unique_ptr<FileSystem> posix_file_system_beneath(std::string_view root) {
  return std::make_unique<PosixFileSystem>(gocompat::filepath::clean(root));
}

}  // namespace tessel::file
