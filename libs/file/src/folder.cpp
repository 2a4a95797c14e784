/*
 * Works on files and folders relative to an open folder descriptor, so a handle keeps reaching the
 * same folder when its path is renamed or replaced. Calls that take a name accept one element and
 * do not follow a link there, while the beneath calls take longer relative paths and leave their
 * resolution to open_beneath. Opened folders become handles of the same kind, and opened files are
 * checked to be regular before they are handed out.
 */
#include "tessel/file/folder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>

#include "posix_folder.hpp"
#include "tessel/file/descriptor.hpp"

namespace tessel::file {
namespace {

// Reads errno at once, so nothing that may change it can come between the failed call and this
// one.
[[nodiscard]] std::unexpected<OsError> last_error() { return std::unexpected(OsError::last()); }

// The name as a C string; absent unless it is one path element, which is all a handle takes.
[[nodiscard]] std::optional<std::string> element(std::string_view name) {
  // The length 2 keeps the NUL in the set of refused characters. Without the check, a name holding
  // "a", NUL, "b" would reach the system as "a".
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(name);
}

[[nodiscard]] std::unexpected<OsError> not_an_element() {
  return std::unexpected(OsError::from_code(EINVAL));
}

// On failure the result is negative and errno is left for last_error; mode counts only when the
// flags create a file.
[[nodiscard]] int openat_retrying(int folder, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(folder, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Size, device and inode are those seen at opening. A file that grows or shrinks later still
// reports its old size.
class PosixReadableFile final : public ReadableFile {
 public:
  PosixReadableFile(Descriptor file, const struct stat& status)
      : file_(std::move(file)),
        size_(static_cast<std::uint64_t>(status.st_size)),
        device_(static_cast<std::uint64_t>(status.st_dev)),
        inode_(static_cast<std::uint64_t>(status.st_ino)) {}

  [[nodiscard]] std::uint64_t size() const override { return size_; }
  [[nodiscard]] std::uint64_t device() const override { return device_; }
  [[nodiscard]] std::uint64_t inode() const override { return inode_; }

  // Uses no shared file position, so reads at different offsets do not disturb each other. The
  // result may be shorter than the buffer, and is 0 at the end of the file.
  [[nodiscard]] std::expected<std::size_t, OsError> read_at(std::uint64_t offset,
                                                            std::span<char> buffer) override {
    while (true) {
      const ssize_t got =
          ::pread(file_.get(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return last_error();
    }
  }

 private:
  Descriptor file_;
  std::uint64_t size_;
  std::uint64_t device_;
  std::uint64_t inode_;
};

// The descriptor does the work; the path is only text for callers and for naming children, and
// goes stale when the folder is renamed.
class PosixFolder final : public Folder {
 public:
  PosixFolder(Descriptor folder, std::string path)
      : folder_(std::move(folder)), path_(std::move(path)) {}

  [[nodiscard]] const std::string& path() const override { return path_; }

  [[nodiscard]] std::expected<std::unique_ptr<Folder>, OsError> open_folder(
      std::string_view name) override {
    const auto c = element(name);
    if (!c) return not_an_element();
    // A link fails to open even when it leads to a folder. The folder is opened for reading, not
    // with O_PATH, because listing and fsync need that.
    Descriptor child(openat_retrying(folder_.get(), c->c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child.valid()) return last_error();
    return make_posix_folder(std::move(child), path_in(*this, name));
  }

  [[nodiscard]] std::expected<void, OsError> make_folder(std::string_view name,
                                                         unsigned permissions) override {
    const auto c = element(name);
    if (!c) return not_an_element();
    // The process's umask still applies: 0777 under a umask of 022 gives 0755. An existing entry
    // fails with EEXIST.
    if (::mkdirat(folder_.get(), c->c_str(), permissions) != 0) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<std::unique_ptr<WritableFile>, OsError> create_file(
      std::string_view name, Existing existing, unsigned permissions) override {
    const auto c = element(name);
    if (!c) return not_an_element();
    // O_EXCL refuses any existing entry, even a dangling link; O_TRUNC empties an existing file
    // and keeps its permissions.
    const int how = existing == Existing::kFail ? O_EXCL : O_TRUNC;
    // Non-blocking, so that a pipe planted in the file's place cannot stall the caller.
    Descriptor file(openat_retrying(folder_.get(), c->c_str(),
                                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | how,
                                    permissions));
    if (!file.valid()) return last_error();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return last_error();
    // A pipe that already has a reader does open, and is refused here.
    if (!S_ISREG(status.st_mode)) return std::unexpected(OsError::not_regular_file());
    // F_SETFL replaces the whole set of flags, so the present ones are read first and only
    // O_NONBLOCK is taken out.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return last_error();
    return make_posix_writable_file(std::move(file));
  }

  [[nodiscard]] std::expected<std::unique_ptr<ReadableFile>, OsError> open_file(
      std::string_view name) override {
    const auto c = element(name);
    if (!c) return not_an_element();
    // O_NONBLOCK keeps a pipe from stalling the open. It can stay set, as it changes nothing for
    // the regular files that readable lets through.
    return readable(Descriptor(openat_retrying(folder_.get(), c->c_str(),
                                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
  }

  [[nodiscard]] std::expected<std::unique_ptr<ReadableFile>, OsError> open_file_beneath(
      std::string_view path) override {
    // The leading slash must be refused here: where open_beneath goes element by element it skips
    // empty elements, and would take "/a" for "a".
    if (path.empty() || path.starts_with('/') || path.find('\0') != std::string_view::npos) {
      return std::unexpected(OsError::from_code(EINVAL));
    }
    // Unlike open_file, this follows links that stay beneath the folder, except where open_beneath
    // has no openat2.
    return readable(
        open_beneath(folder_.get(), std::string(path), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
  }

  [[nodiscard]] std::expected<std::vector<FolderEntry>, OsError> list() override {
    // Nothing but a listing moves a folder descriptor's position, so the first listing reads the
    // handle's own descriptor from the start; a later one reads through a descriptor of its own.
    if (!listed_.exchange(true)) return list_open_folder(folder_.get());
    // Opening "." gives a separate position at the start, which a duplicated descriptor would not.
    const Descriptor copy(openat_retrying(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!copy.valid()) return last_error();
    return list_open_folder(copy.get());
  }

  [[nodiscard]] std::expected<FileStatus, OsError> status(std::string_view name) override {
    const auto c = element(name);
    if (!c) return not_an_element();
    return status_in(folder_.get(), c->c_str());
  }

  [[nodiscard]] std::expected<FileStatus, OsError> status_beneath(std::string_view path) override {
    if (path.empty() || path.starts_with('/') || path.find('\0') != std::string_view::npos) {
      return std::unexpected(OsError::from_code(EINVAL));
    }
    // O_PATH needs no read permission on the entry and does not wait on a pipe.
    const Descriptor entry = open_beneath(folder_.get(), std::string(path), O_PATH | O_CLOEXEC, 0);
    struct stat status {};
    if (!entry.valid() || ::fstat(entry.get(), &status) != 0) return last_error();
    // Unlike status, this does not fill in mount_root.
    return file_status_of(status);
  }

  [[nodiscard]] std::expected<void, OsError> remove_file(std::string_view name) override {
    return unlink(name, 0);
  }

  [[nodiscard]] std::expected<void, OsError> remove_folder(std::string_view name) override {
    // With this flag only an empty folder is removed; without it, folders are refused.
    return unlink(name, AT_REMOVEDIR);
  }

  [[nodiscard]] std::expected<void, OsError> rename(std::string_view name, Folder& to,
                                                    std::string_view to_name,
                                                    Replace how) override {
    const auto from = element(name);
    const auto target = element(to_name);
    auto* other = dynamic_cast<PosixFolder*>(&to);
    if (!from || !target) return not_an_element();
    // A folder of another implementation has no descriptor to rename into, so it is reported like
    // a move across file systems.
    if (other == nullptr) return std::unexpected(OsError::from_code(EXDEV));
    const int at = other->folder_.get();
    const unsigned flags = how == Replace::kNever ? RENAME_NOREPLACE : RENAME_EXCHANGE;
    if (::renameat2(folder_.get(), from->c_str(), at, target->c_str(), flags) == 0) return {};
    // EINVAL and ENOSYS can mean that the flags are not supported, and only kNever has a
    // substitute. EINVAL also comes from moving a folder into itself, which then fails in the
    // substitute too.
    if (how == Replace::kExchange || (errno != EINVAL && errno != ENOSYS)) return last_error();
    return rename_without_flags(*from, at, *target);
  }

  // Makes names created, renamed or removed in the folder durable, not the contents of its files,
  // which need their own sync.
  [[nodiscard]] std::expected<void, OsError> sync() override {
    int result;
    do {
      result = ::fsync(folder_.get());
    } while (result != 0 && errno == EINTR);
    // EINVAL: the file system cannot sync folders, so there is nothing further to do.
    if (result != 0 && errno != EINVAL) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> sync_file_system() override {
    if (::syncfs(folder_.get()) != 0) return last_error();
    return {};
  }

 private:
  // Returns the file open as `file` when it is a regular file, or why not.
  [[nodiscard]] static std::expected<std::unique_ptr<ReadableFile>, OsError> readable(
      Descriptor file) {
    // The descriptor must come straight from the open, as errno still has to tell why that failed.
    if (!file.valid()) return last_error();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return last_error();
    if (S_ISDIR(status.st_mode)) return std::unexpected(OsError::from_code(EISDIR));
    if (!S_ISREG(status.st_mode)) return std::unexpected(OsError::not_regular_file());
    return std::make_unique<PosixReadableFile>(std::move(file), status);
  }

  // Renames as Replace::kNever where the file system refuses rename flags (an NFS client, FUSE
  // without rename2, many network shares). A file gets a hard link under the new name, which never
  // replaces either, and loses the old one. Linux links no folder, so a folder is renamed plainly
  // once nothing is found at the destination: a plain rename would replace only an empty folder
  // made in between, and the data folder's claim keeps every other Tessel out of it.
  [[nodiscard]] std::expected<void, OsError> rename_without_flags(const std::string& from, int at,
                                                                  const std::string& target) {
    struct stat source {};
    // A link to a folder counts as a file here, and is itself moved.
    if (::fstatat(folder_.get(), from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
      return last_error();
    }
    if (!S_ISDIR(source.st_mode)) {
      if (::linkat(folder_.get(), from.c_str(), at, target.c_str(), 0) != 0) return last_error();
      // Linking comes first, so a failure between the two steps leaves the file under both names
      // rather than none.
      return unlink(from, 0);
    }
    struct stat existing {};
    if (::fstatat(at, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      return std::unexpected(OsError::from_code(EEXIST));
    }
    // Only ENOENT shows that the destination is free; after another error it is unknown, so
    // nothing is renamed.
    if (errno != ENOENT) return last_error();
    if (::renameat(folder_.get(), from.c_str(), at, target.c_str()) != 0) return last_error();
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> unlink(std::string_view name, int flags) {
    const auto c = element(name);
    if (!c) return not_an_element();
    if (::unlinkat(folder_.get(), c->c_str(), flags) != 0) return last_error();
    return {};
  }

  Descriptor folder_;
  std::string path_;
  std::atomic<bool> listed_ = false;
};

}  // namespace

// Joins text only and does not check the name: "/data" and "a" give "/data/a", "/" gives "/a", and
// an empty folder path gives "a", not "/a".
std::string path_in(const Folder& folder, std::string_view name) {
  std::string path = folder.path();
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

// Takes over the descriptor, which must be open for reading and not yet listed, as the first list
// reads from its present position.
std::unique_ptr<Folder> make_posix_folder(Descriptor folder, std::string path) {
  return std::make_unique<PosixFolder>(std::move(folder), std::move(path));
}

}  // namespace tessel::file
