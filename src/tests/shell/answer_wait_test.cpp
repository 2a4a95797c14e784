/*
 * Checks how one settle callback passes from a thread that offers it to a thread that waits for
 * it. An accepted offer is returned by wait, and the waiter must then run it. A refused offer
 * leaves the callback with the one who offered it, who runs it instead.
 */
#include "shell/answer_wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace tessel::shell {
namespace {

TEST(AnswerWait, TheWaiterTakesAnAnswerOfferedInTime) {
  AnswerWait waiting;
  int settled = 0;
  AnswerWait::Settle settle = [&] { ++settled; };
  ASSERT_TRUE(waiting.offer(settle));
  std::optional<AnswerWait::Settle> taken = waiting.wait();
  ASSERT_TRUE(taken.has_value());
  (*taken)();
  EXPECT_EQ(settled, 1);
}

TEST(AnswerWait, AnAnswerAfterTheWaitIsRefusedAndKeptForTheUsualWay) {
  AnswerWait waiting;
  EXPECT_FALSE(waiting.wait(std::chrono::microseconds(10)).has_value());
  int settled = 0;
  AnswerWait::Settle settle = [&] { ++settled; };
  EXPECT_FALSE(waiting.offer(settle));
  ASSERT_TRUE(settle);
  settle();
  EXPECT_EQ(settled, 1);
}

// An offer racing the end of the wait settles the answer exactly once: through the waiter, or
// refused and kept by the one who offered it.
TEST(AnswerWait, AnOfferRacingTheEndOfTheWaitSettlesOnce) {
  for (int round = 0; round < 500; ++round) {
    AnswerWait waiting;
    std::atomic<int> settled{0};
    bool refused = false;
    std::thread answer([&] {
      // Every third round sleeps round % 40 microseconds against a wait of round % 20, so round 39
      // offers after 39 into a wait of 19, and the offer can fall on either side of the deadline.
      if (round % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(round % 40));
      AnswerWait::Settle settle = [&] { settled.fetch_add(1); };
      if (!waiting.offer(settle)) {
        refused = true;
        settle();
      }
    });
    std::optional<AnswerWait::Settle> taken = waiting.wait(std::chrono::microseconds(round % 20));
    if (taken) (*taken)();
    // The join must come before the checks: refused is a plain bool written by the other thread.
    answer.join();
    ASSERT_EQ(settled.load(), 1) << "round " << round;
    ASSERT_NE(taken.has_value(), refused) << "round " << round;
  }
}

}  // namespace
}  // namespace tessel::shell
