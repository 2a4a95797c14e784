/*
 * Implements the FileSystem interface with POSIX calls. Paths are first turned into C strings by
 * c_path, and a failed call comes back as an OsError made from errno. Descriptors and folder
 * streams are held by owners that close them on every return. Files being written are handed to
 * the caller as a PosixWritableFile, which is appended to, synced and then closed.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "tessel/store/file_system.hpp"

namespace tessel::store {
namespace {

// The path as a C string; absent when it holds a NUL byte, which no file name can.
[[nodiscard]] std::optional<std::string> c_path(std::string_view path) {
  // The system calls stop at the first NUL, so a path of "a", NUL, "b" would otherwise act on "a".
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

[[nodiscard]] std::unexpected<OsError> nul_in_path() {
  return std::unexpected(OsError::from_code(EINVAL));
}
// Call this straight after the failed call, because a later library call may overwrite errno.
[[nodiscard]] std::unexpected<OsError> last_error() { return std::unexpected(OsError::last()); }

// Closes a descriptor on every way out where nobody asked for the result of close.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // Two copies would close the same number twice, and by the second time it may belong to another
  // open file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    // The number is negative after a failed open or after release, and then there is nothing to
    // close.
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Returns the descriptor, which this no longer closes.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

struct FolderCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

// Tries again when a signal interrupts the open. On failure it returns a negative number and
// leaves errno for the caller; mode matters only when flags include O_CREAT.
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

// Can answer kSymbolicLink only for a mode read without following links, as by lstat.
[[nodiscard]] FileType type_of(mode_t mode) {
  if (S_ISREG(mode)) return FileType::kRegular;
  if (S_ISDIR(mode)) return FileType::kFolder;
  if (S_ISLNK(mode)) return FileType::kSymbolicLink;
  return FileType::kOther;
}

// Owns the descriptor it is given. Dropping the object without calling close still closes the
// file, but any error from closing is then lost.
class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : file_(fd) {}

  [[nodiscard]] std::expected<void, OsError> append(std::string_view bytes) override {
    // One write may take only part of the bytes: if 4 of 10 are written, the next round starts at
    // the fifth. After an error, the earlier part may already be in the file.
    while (!bytes.empty()) {
      const ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return last_error();
      }
      // Without this, a write that takes nothing would keep the loop running forever.
      if (written == 0) return std::unexpected(OsError::from_code(EIO));
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> sync() override {
    if (fsync_retrying(file_.get()) != 0) return last_error();
    return {};
  }

  // Takes the descriptor out of file_ before closing, so that the destructor finds -1 and does not
  // close it again. Any later append or sync fails with EBADF.
  [[nodiscard]] std::expected<void, OsError> close() override {
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (::close(file_.release()) != 0) return last_error();
    return {};
  }

 private:
  Descriptor file_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::expected<std::unique_ptr<WritableFile>, OsError> create_file(std::string_view path,
                                                                    Existing existing,
                                                                    unsigned permissions) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // O_EXCL makes the open fail if the name exists, even as a symbolic link. O_TRUNC instead
    // empties a file already there, which keeps its old permissions.
    const int how = existing == Existing::kFail ? O_EXCL | O_NOFOLLOW : O_TRUNC;
    // The process's umask can take bits away from permissions. O_CLOEXEC keeps the descriptor from
    // programs this process starts.
    const int fd = open_retrying(c->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | how, permissions);
    if (fd < 0) return last_error();
    return std::make_unique<PosixWritableFile>(fd);
  }

  [[nodiscard]] std::expected<std::string, OsError> read_file(std::string_view path,
                                                              std::size_t max_bytes) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // Without O_NONBLOCK, opening a pipe would wait for a writer; the type check below then
    // refuses it before any read.
    const Descriptor file(open_retrying(c->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return last_error();
    struct stat status {};
    // Asks about the open descriptor rather than the path, so the type and size belong to the very
    // file that is read, even if the path is replaced meanwhile.
    if (::fstat(file.get(), &status) != 0) return last_error();
    if (S_ISDIR(status.st_mode)) return std::unexpected(OsError::from_code(EISDIR));
    if (!S_ISREG(status.st_mode)) return std::unexpected(OsError::not_regular_file());
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // Refuses an oversized file before reserving memory for it; a file of exactly max_bytes is
    // accepted.
    if (size > max_bytes) return std::unexpected(OsError::from_code(EFBIG));
    std::string content;
    content.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    // Reads until the end of the file instead of trusting the size, which may have changed since
    // fstat.
    while (true) {
      const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return last_error();
      }
      if (got == 0) break;
      // The file has grown since its size was read.
      if (static_cast<std::size_t>(got) > max_bytes - content.size()) {
        // The content never exceeds max_bytes, so the subtraction above cannot wrap. With a limit
        // of 100 and 90 bytes held, 10 more are taken and 11 are refused.
        return std::unexpected(OsError::from_code(EFBIG));
      }
      content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
  }

  [[nodiscard]] std::expected<void, OsError> rename(std::string_view from,
                                                    std::string_view to) override {
    const auto c_from = c_path(from);
    const auto c_to = c_path(to);
    if (!c_from || !c_to) return nul_in_path();
    // Replaces an existing file at the target in one step, so readers see either the old file or
    // the new one. Both paths must be on the same file system.
    if (::rename(c_from->c_str(), c_to->c_str()) != 0) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> remove_file(std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // Removes a symbolic link itself, not what it points to.
    if (::unlink(c->c_str()) != 0) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> remove_folder(std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // Succeeds only on an empty folder, so the contents must be removed first.
    if (::rmdir(c->c_str()) != 0) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> make_folder(std::string_view path,
                                                         unsigned permissions) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // Makes just the last folder of the path: a missing parent gives ENOENT, and a name already
    // taken gives EEXIST.
    if (::mkdir(c->c_str(), permissions) != 0) return last_error();
    return {};
  }

  // Syncing a file does not by itself make its name durable; after a create, rename or removal,
  // the folder that holds the name must be synced too.
  [[nodiscard]] std::expected<void, OsError> sync_folder(std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    const Descriptor folder(open_retrying(c->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return last_error();
    // EINVAL: the file system cannot sync folders, so there is nothing further to do.
    if (fsync_retrying(folder.get()) != 0 && errno != EINVAL) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<std::vector<FolderEntry>, OsError> list_folder(
      std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    // A unique_ptr does not run its deleter on null, so a failed opendir is never passed to
    // closedir.
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(c->c_str()));
    if (!folder) return last_error();
    std::vector<FolderEntry> entries;
    while (true) {
      // readdir returns null both at the end and on an error, and leaves errno alone at the end.
      // Clearing it before each call is what tells the two apart.
      errno = 0;
      const dirent* entry = ::readdir(folder.get());
      if (entry == nullptr) {
        if (errno != 0) return last_error();
        break;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      FileType type = FileType::kOther;
      // The type normally comes with the entry, which saves a status call for each name. A link is
      // reported as a link, whatever it points to.
      switch (entry->d_type) {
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
          // Looks the name up through the open folder, and does not follow links, so the answer
          // matches what d_type would have said.
          if (::fstatat(::dirfd(folder.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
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
    return entries;
  }

  [[nodiscard]] std::expected<FileStatus, OsError> status(std::string_view path,
                                                          Links links) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    struct stat status {};
    // Following a link whose target is gone fails with ENOENT, while lstat still describes the
    // link itself.
    const int result =
        links == Links::kFollow ? ::stat(c->c_str(), &status) : ::lstat(c->c_str(), &status);
    if (result != 0) return last_error();
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits:
    // 0100644 becomes 0644.
    return FileStatus{type_of(status.st_mode), static_cast<std::uint64_t>(status.st_size),
                      static_cast<unsigned>(status.st_mode & 07777)};
  }

  [[nodiscard]] std::expected<std::string, OsError> read_link(std::string_view path) override {
    const auto c = c_path(path);
    if (!c) return nul_in_path();
    std::string text(256, '\0');
    while (true) {
      const ssize_t length = ::readlink(c->c_str(), text.data(), text.size());
      if (length < 0) return last_error();
      // readlink cuts a long target short without an error, so only a result shorter than the
      // buffer is known to be whole. A target of exactly 256 bytes fills the first buffer and is
      // read again with 512.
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
    // With a null buffer, realpath allocates the result with malloc, so it must be released with
    // free. It fails if any part of the path does not exist.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(c->c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return last_error();
    return std::string(resolved.get());
  }
};

}  // namespace

// The object is made on the first call, and every caller shares it; C++ makes that first
// construction safe across threads.
FileSystem& posix_file_system() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace tessel::store
