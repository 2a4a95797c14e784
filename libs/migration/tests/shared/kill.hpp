// Cutting work short as a crash or a kill does: in a child process, at a chosen moment.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace tessel::migration::testing {

// Runs `work` in a child process and kills it after `delay`; returns whether it was still running
// when the kill came.
template <typename Work>
bool kill_after(std::chrono::microseconds delay, Work work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  ::usleep(static_cast<useconds_t>(delay.count()));
  const bool killed = ::kill(child, SIGKILL) == 0;
  int status = 0;
  ::waitpid(child, &status, 0);
  return killed && WIFSIGNALED(status);
}

}  // namespace tessel::migration::testing
