// The operating system's side of a failed file operation: an error number, or for the few failures
// the store makes itself, only a kind. FileError pairs one with the path it concerns; it is what
// the file layer reports before the stores turn it into a StoreError.
#pragma once

#include <string>
#include <string_view>

namespace tessel::file {

class [[nodiscard]] OsError {
 public:
  // Returns the error for the system error number `code` (an errno value).
  static OsError from_code(int code) { return OsError(code, {}); }
  // Returns the error for the current value of errno.
  static OsError last();
  // Returns the kind-only error of a folder that does not exist ("entity not found").
  static OsError not_found_kind() { return OsError(0, "entity not found"); }
  // Returns the kind-only error of a pipe, device or socket where a regular file is read ("not a
  // regular file").
  static OsError not_regular_file() { return OsError(0, "not a regular file"); }

  // Returns the system error number, or 0 for a kind-only error.
  [[nodiscard]] int code() const { return code_; }
  // Returns whether the error says that a file or folder does not exist.
  [[nodiscard]] bool is_not_found() const;
  // Returns whether the error says that a file holds more than a read would take (EFBIG).
  [[nodiscard]] bool is_too_large() const;
  // Returns the cause as users see it: the system's description followed by " (os error N)", or
  // the kind's description for a kind-only error.
  [[nodiscard]] std::string display() const;

  bool operator==(const OsError&) const = default;

 private:
  OsError(int code, std::string_view kind) : code_(code), kind_(kind) {}

  int code_;
  std::string_view kind_;  // a static text; empty when code_ is set
};

// A failed file operation of the file layer: the path it concerns and the system's error.
struct [[nodiscard]] FileError {
  std::string path;
  OsError source;

  bool operator==(const FileError&) const = default;
};

}  // namespace tessel::file
