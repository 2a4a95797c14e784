#include "tessel/file/os_error.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace tessel::file {

OsError OsError::last() { return from_code(errno); }

bool OsError::is_not_found() const {
  return code_ == ENOENT || (code_ == 0 && kind_ == not_found_kind().kind_);
}

bool OsError::is_too_large() const { return code_ == EFBIG; }

std::string OsError::display() const {
  if (code_ == 0) return std::string(kind_);
  char buffer[256];
  // The GNU strerror_r returns a pointer to the description, which may or may not be `buffer`.
  const char* description = strerror_r(code_, buffer, sizeof buffer);
  return fmt::format("{} (os error {})", description, code_);
}

}  // namespace tessel::file
