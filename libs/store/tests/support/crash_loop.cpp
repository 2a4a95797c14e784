/*
 * Forks a writer, kills it and checks the record, once per kill, and supplies the two callbacks
 * for a file of samples. The parent draws the delays and runs the check; the child does nothing
 * but call `write_version`. Only the file connects them, so the check rebuilds a version from the
 * number it finds there.
 */
#include "support/crash_loop.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "support/sample_record.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store::testing {

std::string run_crash_loop(const CrashLoop& loop) {
  std::mt19937 random(loop.seed);
  std::uniform_int_distribution<int> delay(0, loop.longest_delay_microseconds);
  long next_version = 1;
  for (int kill = 0; kill < loop.kills; ++kill) {
    const long first_version = next_version;
    // The parent cannot learn how far a child got, so each child gets its own range, from 1, then
    // from 1,000,001.
    next_version += 1'000'000;
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
      // The child never returns into the test framework: it writes until it is killed, and
      // gives up on its own should the parent vanish.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (long n = first_version; std::chrono::steady_clock::now() < deadline; ++n) {
        loop.write_version(n);
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    // The wait must come before the check, or the child could still be writing.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) return "the writer ended before it was killed";
    if (std::string problem = loop.check_record(); !problem.empty()) {
      return "after kill " + std::to_string(kill + 1) + ": " + problem;
    }
  }
  return "";
}

namespace {

Sample version(long n) {
  // Lengths run from 1 to 40,000: version 1 has 7,920 letters `b`, version 2 has 15,839 letters
  // `c`.
  const std::size_t length = static_cast<std::size_t>(n * 7919 % 40'000) + 1;
  return Sample{.id = "r",
                .name = std::string(length, static_cast<char>('a' + n % 26)),
                .position = static_cast<double>(n)};
}

}  // namespace

CrashLoop record_rewrite_loop(const std::string& target) {
  (void)fs::write_json(file::posix_file_system(), target, version(0));
  // The first kill may come before the child's first write, so the record already has to exist.
  CrashLoop loop;
  loop.write_version = [target](long n) {
    if (!fs::write_json(file::posix_file_system(), target, version(n))) ::_exit(1);
  };
  loop.check_record = [target]() -> std::string {
    const auto record = fs::read_json<Sample>(file::posix_file_system(), target);
    if (!record) return "the record cannot be read: " + record.error().display();
    if (*record != version(static_cast<long>(record->position))) {
      return "the record mixes two versions";
    }
    return "";
  };
  return loop;
}

}  // namespace tessel::store::testing
