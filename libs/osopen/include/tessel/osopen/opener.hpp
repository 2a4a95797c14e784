// Opening a file, a folder or a web address with the desktop's default application: the opener
// program is started directly (never through a shell) with the target as its only argument, and
// the caller waits a short watch time for it to refuse. The callers decide what may be opened.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "tessel/osopen/error.hpp"

namespace tessel::osopen {

struct Opener {
  std::string program;                  // looked up on the search path when it names no folder
  std::chrono::nanoseconds watch_time;  // how long the caller waits for the program's outcome
  bool watch_exit = true;               // whether the outcome is waited for at all

  // Returns the desktop's opener: "xdg-open", watched for 1.5 seconds.
  static Opener for_os();
};

// Opens `target` with the desktop's opener; the same as open_with(Opener::for_os(), target).
[[nodiscard]] std::expected<void, OpenError> open(std::string_view target);

// Starts `opener.program` with `target` as its one argument and the standard streams on the null
// device. Returns success when the program exits with code 0 or is still running when the watch
// time ends (its later outcome is never seen), Status when it ends otherwise within the watch
// time, and Io when it cannot be started or waited for. An empty target is passed as one empty
// argument; a target beginning with "-" (which the program would read as an option) or holding a
// NUL byte is refused with Io "Invalid argument", and nothing is started.
// Every started child is reaped, by a detached waiter thread when it outlives the watch time.
[[nodiscard]] std::expected<void, OpenError> open_with(const Opener& opener,
                                                       std::string_view target);

}  // namespace tessel::osopen
