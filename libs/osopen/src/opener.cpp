#include "tessel/osopen/opener.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

extern char** environ;

namespace tessel::osopen {
namespace {

using std::chrono::nanoseconds;

// What waiting for a child gave: its wait status, or the error number of a failed wait.
struct Outcome {
  bool waited = false;
  int value = 0;
};

// Carries one outcome from the waiter thread to the caller. The caller may stop listening; the
// waiter's later send then lands in a channel that nobody reads and is dropped with it.
class OutcomeChannel {
 public:
  void send(Outcome outcome) {
    {
      std::lock_guard lock(mutex_);
      outcome_ = outcome;
    }
    arrived_.notify_all();
  }

  // Returns the outcome if it arrives within `timeout`, else nothing.
  std::optional<Outcome> receive_within(nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return outcome_.has_value(); });
    return outcome_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<Outcome> outcome_;
};

Outcome wait_for_child(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Outcome{false, errno};
  }
  return Outcome{true, status};
}

std::expected<void, OpenError> judge(const Outcome& outcome, std::string_view target) {
  if (!outcome.waited)
    return std::unexpected(OpenError::io(target, file::OsError::from_code(outcome.value)));
  const ExitStatus status(outcome.value);
  if (status.success()) return {};
  return std::unexpected(OpenError::status(target, status));
}

// The spawn settings of an opener child: standard streams on the null device, no descriptor of
// the application beyond them, no blocked signals and the default action for SIGPIPE.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);

    posix_spawnattr_init(&attributes_);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes_, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Starts `program` with `target` as its one argument; returns the child's id or an error number.
std::expected<pid_t, int> start(const std::string& program, std::string_view target) {
  if (program.find('\0') != std::string::npos) return std::unexpected(EINVAL);
  const SpawnSettings settings;
  std::string argument0 = program;
  std::string argument1(target);
  char* arguments[] = {argument0.data(), argument1.data(), nullptr};
  pid_t child = 0;
  const int result = posix_spawnp(&child, program.c_str(), settings.actions(),
                                  settings.attributes(), arguments, environ);
  if (result != 0) return std::unexpected(result);
  return child;
}

}  // namespace

Opener Opener::for_os() {
  return Opener{"xdg-open", std::chrono::seconds(1) + std::chrono::milliseconds(500), true};
}

std::expected<void, OpenError> open(std::string_view target) {
  return open_with(Opener::for_os(), target);
}

std::expected<void, OpenError> open_with(const Opener& opener, std::string_view target) {
  const auto refuse = [&](int code) {
    return std::unexpected(OpenError::io(target, file::OsError::from_code(code)));
  };
  if (target.starts_with('-') || target.find('\0') != std::string_view::npos) return refuse(EINVAL);
  const std::expected<pid_t, int> child = start(opener.program, target);
  if (!child) return refuse(child.error());

  auto channel = std::make_shared<OutcomeChannel>();
  try {
    std::thread([child = *child, channel] { channel->send(wait_for_child(child)); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: wait here, however long it takes, so that the child is still reaped.
    const Outcome outcome = wait_for_child(*child);
    if (!opener.watch_exit) return {};
    return judge(outcome, target);
  }
  if (!opener.watch_exit) return {};
  const std::optional<Outcome> outcome = channel->receive_within(opener.watch_time);
  if (!outcome) return {};
  return judge(*outcome, target);
}

}  // namespace tessel::osopen
