// The operating system's side of a failed file operation: an error number, or for the few failures
// the store makes itself, only a kind. FileError pairs one with the path it concerns; it is what
// the file layer reports before the stores turn it into a StoreError.
#pragma once

#include <string>
#include <string_view>

namespace tessel::store {

class OsError {
 public:
  // Returns the error for the system error number `code` (an errno value).
  static OsError from_code(int code) { return OsError(code, {}); }
  // Returns the error for the current value of errno.
  static OsError last();
  // Returns the kind-only error of a folder that does not exist ("entity not found").
  static OsError not_found_kind() { return OsError(0, "entity not found"); }

  // Returns the system error number, or 0 for a kind-only error.
  int code() const { return code_; }
  // Returns whether the error says that a file or folder does not exist.
  bool is_not_found() const;
  // Returns the cause as users see it: the system's description followed by " (os error N)", or
  // the kind's description for a kind-only error.
  std::string display() const;

  bool operator==(const OsError&) const = default;

 private:
  OsError(int code, std::string_view kind) : code_(code), kind_(kind) {}

  int code_;
  std::string_view kind_;  // a static text; empty when code_ is set
};

// A failed file operation of the file layer: the path it concerns and the system's error.
struct FileError {
  std::string path;
  OsError source;

  bool operator==(const FileError&) const = default;
};

}  // namespace tessel::store
