/*
 * Turns a raw wait status, and the error that carries it, into exact text. An OpenError shows its
 * target first and then takes the cause from the system error or from the exit status.
 */
#include "tessel/osopen/error.hpp"

#include <fmt/format.h>
#include <sys/wait.h>

#include <cstring>

namespace tessel::osopen {

bool ExitStatus::success() const {
  return WIFEXITED(wait_status_) && WEXITSTATUS(wait_status_) == 0;
}

std::string ExitStatus::display() const {
  if (WIFEXITED(wait_status_)) return fmt::format("exit status: {}", WEXITSTATUS(wait_status_));
  if (WIFSIGNALED(wait_status_)) {
    const int signal = WTERMSIG(wait_status_);
    std::string text = fmt::format("signal: {}", signal);
    // Null for a signal without an abbreviation, such as a real-time one: 35 shows as the bare
    // "signal: 35".
    if (const char* name = sigabbrev_np(signal)) text += fmt::format(" (SIG{})", name);
    if (WCOREDUMP(wait_status_)) text += " (core dumped)";
    return text;
  }
  // Reached by a stopped or continued status, which is neither an exit nor a death by signal.
  return fmt::format("unrecognized wait status: {} {:#x}", wait_status_, wait_status_);
}

std::string OpenError::display() const {
  return std::visit(
      [](const auto& error) {
        using Case = std::decay_t<decltype(error)>;
        if constexpr (std::is_same_v<Case, Io>) {
          return fmt::format("could not open {}: {}", error.target, error.source.display());
        } else {
          return fmt::format("could not open {}: {}", error.target, error.status.display());
        }
      },
      value());
}

}  // namespace tessel::osopen
