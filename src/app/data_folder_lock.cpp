/*
 * Claims a folder for this process by opening it and taking an exclusive flock on the descriptor
 * without waiting. The result is a lock that keeps the descriptor, a lock that holds nothing, or
 * an error when the folder is already locked. The open descriptor is the claim, so a move hands it
 * on and leaves -1 behind.
 */
#include "app/data_folder_lock.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tessel/file/atomic_write.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::state {
namespace {

int open_folder(const std::string& path, int flags = 0) {
  // O_CLOEXEC keeps the descriptor out of programs this process executes, which could otherwise
  // keep the flock alive after it ends.
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
}

// Takes the exclusive lock on the open folder without waiting; returns 0 or the errno.
int lock_exclusive(int folder) {
  int locked = 0;
  do {
    locked = ::flock(folder, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

std::string in_use(std::string_view path) {
  return fmt::format("the data folder {} is in use by another Tessel", path);
}

void close_held(int& folder) {
  if (folder >= 0) ::close(std::exchange(folder, -1));
}

}  // namespace

std::expected<DataFolderLock, std::string> DataFolderLock::acquire(file::FileSystem& file_system,
                                                                   std::string_view data_dir) {
  DataFolderLock lock;
  lock.path_ = std::string(data_dir);
  int folder = open_folder(lock.path_);
  // A path that names a plain file fails with ENOTDIR, so nothing is made and the lock holds
  // nothing.
  if (folder < 0 && errno == ENOENT && file::make_dir(file_system, lock.path_)) {
    folder = open_folder(lock.path_);
  }
  if (folder < 0) return lock;
  if (const int error = lock_exclusive(folder); error != 0) {
    ::close(folder);
    // A flock belongs to one open of the folder, so a second acquire within this process is
    // refused too.
    if (error == EWOULDBLOCK) return std::unexpected(in_use(lock.path_));
    lock.warning_ =
        fmt::format("the data folder {} cannot be locked ({}); run one Tessel at a time on it",
                    lock.path_, file::OsError::from_code(error).display());
    return lock;
  }
  lock.folder_ = folder;
  return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      path_(std::move(other.path_)),
      warning_(std::move(other.warning_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    // Lets go of the folder claimed before; otherwise its descriptor would leak and keep it
    // locked.
    close_held(folder_);
    folder_ = std::exchange(other.folder_, -1);
    path_ = std::move(other.path_);
    warning_ = std::move(other.warning_);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() { close_held(folder_); }

}  // namespace tessel::state
