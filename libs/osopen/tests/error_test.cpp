/*
 * Pins the exact wording of exit statuses and opening errors, using hand-built wait statuses and
 * error numbers, so no process is started.
 */
#include "tessel/osopen/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tessel::osopen {
namespace {

TEST(ExitStatusTest, UsesTheStandardWording) {
  struct Case {
    int wait_status;
    bool success;
    std::string_view text;
  };
  // Linux keeps the exit code in the second byte and the signal in the low seven bits, with 0x80
  // as the core flag. glibc's SIGRTMIN is 34, so the last case is signal 35, which has no
  // abbreviation.
  const Case cases[] = {
      {0 << 8, true, "exit status: 0"},
      {1 << 8, false, "exit status: 1"},
      {255 << 8, false, "exit status: 255"},
      {9, false, "signal: 9 (SIGKILL)"},
      {15, false, "signal: 15 (SIGTERM)"},
      {11 | 0x80, false, "signal: 11 (SIGSEGV) (core dumped)"},
      {SIGRTMIN + 1, false, "signal: 35"},
  };
  for (const Case& c : cases) {
    const ExitStatus status(c.wait_status);
    EXPECT_EQ(status.success(), c.success) << c.text;
    EXPECT_EQ(status.display(), c.text);
  }
}

TEST(OpenErrorTest, ShowsTheTargetUnquotedAndTheCause) {
  EXPECT_EQ(OpenError::io("/a b/\"c\"", file::OsError::from_code(ENOENT)).display(),
            "could not open /a b/\"c\": No such file or directory (os error 2)");
  EXPECT_EQ(OpenError::status("https://x.test/?q=1", ExitStatus(4 << 8)).display(),
            "could not open https://x.test/?q=1: exit status: 4");
}

}  // namespace
}  // namespace tessel::osopen
