// Lock, the reader/writer lock each store holds. It guards no data of its own: it orders the
// file operations of its store, shared for lists and lookups and exclusive for each whole
// read-modify-write. A guard releases it on every way out, failures included, and the next
// caller takes it as usual. It orders the threads of this process only; there is no lock file.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>

namespace tessel::store {

class Lock {
 public:
  Lock() : mutex_(std::make_unique<std::shared_mutex>()) {}
  // A store may be moved while it is built, before any thread shares it; the moved-from lock
  // must not be used again.
  Lock(Lock&&) noexcept = default;
  Lock& operator=(Lock&&) noexcept = default;

  // Returns a shared guard once no writer holds the lock; readers do not wait for each other.
  [[nodiscard]] std::shared_lock<std::shared_mutex> read() const {
    return std::shared_lock(*mutex_);
  }
  // Returns an exclusive guard once no reader or writer holds the lock.
  [[nodiscard]] std::unique_lock<std::shared_mutex> write() const {
    return std::unique_lock(*mutex_);
  }

 private:
  std::unique_ptr<std::shared_mutex> mutex_;
};

}  // namespace tessel::store
