/*
 * Runs open_with against real programs: the system's true and false, and shell scripts written
 * into a temporary folder. A script records what it saw in a file there, which the test reads once
 * the program has ended. The zombie checks look at the children of the whole process, so a child
 * left behind by one test would also show in the next.
 */
#include "tessel/osopen/opener.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tessel/test_support/temp_folder.hpp"

namespace tessel::osopen {
namespace {

using namespace std::chrono_literals;

// A fresh folder for the programs and records of one test, removed afterwards.
class OpenerTest : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const { return folder_ / name; }

  // Writes an executable shell script `name` with `body` and returns its path.
  std::string script(std::string_view name, std::string_view body) const {
    const std::string file = path(name);
    // The temporary stream closes at the end of this statement. A script still open for writing
    // could be refused as busy when it is started.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    chmod(file.c_str(), 0755);
    return file;
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file);
    // The marker tells a program that never wrote its record from one that wrote an empty one.
    if (!in) return "<missing>";
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  static Opener opener(std::string program, std::chrono::nanoseconds watch_time = 1500ms) {
    return Opener{std::move(program), watch_time, true};
  }

  test_support::TempFolder folder_;
};

// Returns whether this process has a child that ended and was not reaped (the child stays
// reapable: WNOWAIT only looks).
bool has_zombie_child() {
  siginfo_t info{};
  // With WNOHANG, waitid also returns 0 when children exist but none has ended; si_pid then stays
  // 0. Without any child it fails, which counts as no zombie.
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Waits up to five seconds for `done`; returns whether it became true.
template <typename Predicate>
bool eventually(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(OpenerForOsTest, StartsXdgOpenAndWatchesForOneAndAHalfSeconds) {
  const Opener opener = Opener::for_os();
  EXPECT_EQ(opener.program, "xdg-open");
  EXPECT_EQ(opener.watch_time, std::chrono::nanoseconds(1'500'000'000));
  EXPECT_TRUE(opener.watch_exit);
}

TEST_F(OpenerTest, OutcomeWithinTheWatchTimeDecides) {
  EXPECT_TRUE(open_with(opener("true"), "https://example.com/").has_value());

  const auto failed = open_with(opener("false"), "/home/me/some file.md");
  ASSERT_FALSE(failed.has_value());
  ASSERT_TRUE(failed.error().is<OpenError::Status>());
  EXPECT_EQ(failed.error().display(), "could not open /home/me/some file.md: exit status: 1");

  // The shell is the started child itself and $$ is its own id, so waitpid reports signal 9 and
  // not an exit code.
  const auto killed = open_with(opener(script("killed", "kill -KILL $$")), "x");
  ASSERT_FALSE(killed.has_value());
  EXPECT_EQ(killed.error().display(), "could not open x: signal: 9 (SIGKILL)");

  // No polling is needed: the waiter sends an outcome only after waitpid has returned, so a judged
  // child is already reaped.
  EXPECT_FALSE(has_zombie_child());
}

TEST_F(OpenerTest, ProgramThatCannotStartFailsAtOnce) {
  // The failed search comes back from posix_spawnp as an error number, hence Io and not an exit
  // status.
  const auto missing = open_with(opener("tessel-no-such-opener"), "x");
  ASSERT_FALSE(missing.has_value());
  ASSERT_TRUE(missing.error().is<OpenError::Io>());
  EXPECT_EQ(missing.error().display(), "could not open x: No such file or directory (os error 2)");

  // The path holds a slash, so no search takes place, and the file lacks the execute permission
  // that script() sets: error 13.
  const std::string not_executable = path("plain");
  std::ofstream(not_executable) << "#!/bin/sh\n";
  const auto refused = open_with(opener(not_executable), "y");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(), "could not open y: Permission denied (os error 13)");
  EXPECT_FALSE(has_zombie_child());
}

TEST_F(OpenerTest, TargetReachesTheProgramAsOneUninterpretedArgument) {
  const std::string record = path("arguments");
  // Writes the argument count and the first argument. A target split at its blanks would give a
  // count above 1 instead of "1|" and the whole text.
  const std::string recorder =
      script("recorder", "printf '%s|%s' \"$#\" \"$1\" > '" + record + "'");
  const std::string targets[] = {
      "https://example.com/a?b=1&c=2#d",      "/tmp/with blanks/and 'quotes' \"too\"",
      "a;b|c && $(touch pwned) `id` > out *", "",
      "caf\xC3\xA9 \xE2\x80\x94 x",
  };
  for (const std::string& target : targets) {
    // Without this, a program that failed to write would leave the previous target's record to be
    // read.
    std::filesystem::remove(record);
    ASSERT_TRUE(open_with(opener(recorder), target).has_value()) << target;
    EXPECT_EQ(read(record), "1|" + target);
  }
  EXPECT_FALSE(std::filesystem::exists(path("pwned")));
}

TEST_F(OpenerTest, OptionLikeOrNulTargetIsRefusedBeforeAnythingStarts) {
  const std::string record = path("started");
  const std::string recorder = script("recorder", "touch '" + record + "'");
  // The explicit length 3 keeps the NUL and the "b"; built from the literal alone, the view would
  // end at "a", which is a valid target.
  for (const std::string_view target :
       {std::string_view("-h"), std::string_view("--version"), std::string_view("a\0b", 3)}) {
    const auto refused = open_with(opener(recorder), target);
    ASSERT_FALSE(refused.has_value());
    ASSERT_TRUE(refused.error().is<OpenError::Io>());
    EXPECT_EQ(refused.error().get_if<OpenError::Io>()->target, target);
  }
  EXPECT_EQ(open_with(opener(recorder), "-h").error().display(),
            "could not open -h: Invalid argument (os error 22)");
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(OpenerTest, ProgramInheritsNoDescriptorBeyondTheNullStreams) {
  // The leading :: is needed because tessel::osopen::open hides the system call here.
  const int inheritable = ::open(path("data").c_str(), O_WRONLY | O_CREAT, 0600);  // no O_CLOEXEC
  ASSERT_GE(inheritable, 3);
  const std::string record = path("descriptors");
  // $$ stays the shell's id inside $(...), so the links are the shell's own streams and not
  // readlink's, whose output is a pipe. They are gathered before printf redirects its output to
  // the record.
  const std::string checker =
      script("checker", "leaked=no; [ -e /proc/$$/fd/" + std::to_string(inheritable) +
                            " ] && leaked=yes\n"
                            "streams=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) "
                            "$(readlink /proc/$$/fd/2)\"\n"
                            "printf '%s %s' \"$leaked\" \"$streams\" > '" +
                            record + "'");
  ASSERT_TRUE(open_with(opener(checker), "x").has_value());
  // Closed only after the run, since the descriptor has to be open while the child is spawned.
  close(inheritable);
  EXPECT_EQ(read(record), "no /dev/null /dev/null /dev/null");
}

TEST_F(OpenerTest, ProgramStillRunningAfterTheWatchTimeCountsAsSuccessAndIsReapedLater) {
  const std::string finished = path("finished");
  // Fails late: the exit status arrives after the caller stopped watching.
  const std::string slow = script("slow", "sleep 1; touch \"$1\"; exit 3");
  ASSERT_TRUE(open_with(opener(slow, 200ms), finished).has_value());
  EXPECT_FALSE(std::filesystem::exists(finished)) << "returned only after the program ended";

  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(finished); }));
  // Asked only once the file exists, because a child still running is no zombie. The script exits
  // just after the touch, so the reaping may lag a little.
  EXPECT_TRUE(eventually([] { return !has_zombie_child(); }));
}

TEST_F(OpenerTest, UnwatchedOpenerReturnsWithoutWaitingAndStillReaps) {
  // This program exits with code 1, yet the call succeeds: with watch_exit off, open_with returns
  // before it asks the channel for an outcome.
  Opener unwatched = opener("false");
  unwatched.watch_exit = false;
  EXPECT_TRUE(open_with(unwatched, "x").has_value());
  EXPECT_TRUE(eventually([] { return !has_zombie_child(); }));
}

}  // namespace
}  // namespace tessel::osopen
