// Descriptor, an owned file descriptor: closed when it goes out of scope, unless released. The
// close on the way out ignores its result; a writer that must see it closes through release().
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tessel::file {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  // Returns the descriptor, or -1 when none is held.
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Returns the descriptor, which this no longer closes.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held, leaving errno as it was, so that a failure met before can still
  // be read after the descriptors on the way out are closed.
  void reset() {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace tessel::file
