/*
 * Tests the thread count, the running of parts and the sharing out of indexes. Counters are atomic
 * because the work may run on several threads at once, and each must end at exactly 1, which
 * catches both skipped and repeated work.
 */
#include "tessel/base/parts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessel::base {
namespace {

TEST(WorkThreads, TakesAFewNeverMoreThanTheItemsAllowNorFewerThanOne) {
  const auto cores = static_cast<std::size_t>(std::max(1U, std::thread::hardware_concurrency()));
  // Expected counts are capped by this, so the test also holds on a machine with one core.
  const std::size_t most = std::min(kMostWorkThreads, cores);
  EXPECT_EQ(work_threads(0, 10), 1U);
  EXPECT_EQ(work_threads(19, 10), 1U);
  EXPECT_EQ(work_threads(20, 10), std::min<std::size_t>(2, most));
  EXPECT_EQ(work_threads(1'000'000, 10), most);
  // A minimum of 0 allows one thread for each item instead of dividing by zero.
  EXPECT_EQ(work_threads(3, 0), std::min<std::size_t>(3, most));
}

TEST(RunInParts, RunsEveryPartOnceAndThrowsTheFirstPartsFailureAfterAllHaveEnded) {
  std::vector<std::atomic<int>> runs(7);
  run_in_parts(runs.size(), [&](std::size_t part) { ++runs[part]; });
  for (const auto& count : runs) EXPECT_EQ(count.load(), 1);

  std::atomic<int> ended = 0;
  try {
    run_in_parts(5, [&](std::size_t part) {
      ++ended;
      // Two parts fail, but only the lower-numbered failure may reach the caller.
      if (part == 2 || part == 4) throw std::runtime_error("part " + std::to_string(part));
    });
    FAIL() << "nothing was thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "part 2");
  }
  EXPECT_EQ(ended.load(), 5);
}

TEST(ForEachIndex, WorksEveryIndexOnceOnOneThreadOrSeveralAndPassesOnAFailure) {
  // Five items are too few for a second thread; 1,001 may use several and leave a last chunk of
  // one index.
  for (const std::size_t count : {0U, 5U, 1'001U}) {
    std::vector<std::atomic<int>> worked(count);
    for_each_index(count, 10, [&](std::size_t index) { ++worked[index]; });
    for (const auto& times : worked) EXPECT_EQ(times.load(), 1) << count;
  }
  EXPECT_THROW(for_each_index(1'000, 10,
                              [](std::size_t index) {
                                if (index == 3) throw std::runtime_error("index 3");
                              }),
               std::runtime_error);
}

}  // namespace
}  // namespace tessel::base
