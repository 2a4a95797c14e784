// OpenError, the failure of one opening: the opener could not be started or waited for, or it
// ended unsuccessfully while the caller still watched it. Its display text is what the opening
// commands reject with, so it is exact: "could not open {target}: {cause}".
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::osopen {

// How a child process ended, as the raw status that waitpid reports.
class [[nodiscard]] ExitStatus {
 public:
  explicit ExitStatus(int wait_status) : wait_status_(wait_status) {}

  // Returns whether the program exited normally with code 0.
  bool success() const;
  // Returns the standard wording: "exit status: 1", or for a program ended by a signal
  // "signal: 9 (SIGKILL)", followed by " (core dumped)" when a core image was written.
  std::string display() const;

  bool operator==(const ExitStatus&) const = default;

 private:
  int wait_status_;
};

// The cases of OpenError.
struct OpenErrorCases {
  // The program could not be started, or waiting for it failed.
  struct Io {
    std::string target;
    file::OsError source;
    bool operator==(const Io&) const = default;
  };
  // The program ended unsuccessfully within the watch time.
  struct Status {
    std::string target;
    ExitStatus status;
    bool operator==(const Status&) const = default;
  };
  using Variant = std::variant<Io, Status>;
};

class [[nodiscard]] OpenError : public base::ErrorOf<OpenErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  static OpenError io(std::string_view target, file::OsError source) {
    return OpenError(Io{std::string(target), source});
  }
  static OpenError status(std::string_view target, ExitStatus status) {
    return OpenError(Status{std::string(target), status});
  }

  // Returns "could not open {target}: {cause}", the target unchanged.
  std::string display() const;
};

}  // namespace tessel::osopen
