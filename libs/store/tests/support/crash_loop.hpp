// Kills a writer at random moments: a child process rewrites one record file in a loop, the
// parent sends it SIGKILL after a random delay, and after each kill the record must still be
// there and hold one whole version.
#pragma once

#include <functional>
#include <string>

namespace tessel::store::testing {

struct CrashLoop {
  // Writes version `n` of the record; runs in the child, over and over.
  std::function<void(long n)> write_version;
  // Returns an empty text when the record on disk is one whole version, else what is wrong.
  std::function<std::string()> check_record;
  int kills = 5;
  int longest_delay_microseconds = 20'000;
  unsigned seed = 1;
};

// Runs the loop and returns the first problem found, or an empty text.
std::string run_crash_loop(const CrashLoop& loop);

// Returns a loop that rewrites the record file `target` with write_json, each version's name a
// text whose length changes from version to version, and checks with read_json that the file
// holds one whole version. The record is written once before the loop starts.
CrashLoop record_rewrite_loop(const std::string& target);

}  // namespace tessel::store::testing
