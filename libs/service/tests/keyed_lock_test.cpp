/*
 * Checks that a keyed lock lets one holder at a time into a key, keeps separate keys independent,
 * and forgets a key once nobody holds it.
 */
#include "tessel/service/keyed_lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessel::service {
namespace {

TEST(KeyedLock, SerialisesOneKeyAndDropsUnusedKeys) {
  KeyedLock locks;
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  int shared_counter = 0;  // guarded by the key "a" only
  std::atomic<int> inside_a{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int round = 0; round < kRounds; ++round) {
        // The four even threads compete for "a", giving 4 * 200 = 800 increments. The odd ones run
        // through "key 0" to "key 199" meanwhile, so entries come and go while "a" is in use.
        if (thread % 2 == 0) {
          const auto guard = locks.lock("a");
          // A count other than 0 before the increment means that another thread is inside too.
          if (inside_a.fetch_add(1) != 0) overlapped = true;
          ++shared_counter;
          inside_a.fetch_sub(1);
        } else {
          const auto guard = locks.lock("key " + std::to_string(round));
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(shared_counter, kThreads / 2 * kRounds);
  EXPECT_EQ(locks.keys_in_use(), 0u);
}

TEST(KeyedLock, DifferentKeysDoNotWaitForEachOther) {
  KeyedLock locks;
  const auto held = locks.lock("a");
  EXPECT_EQ(locks.keys_in_use(), 1u);
  std::thread other([&] { const auto guard = locks.lock("b"); });
  other.join();  // would hang if "b" waited for "a"
  EXPECT_EQ(locks.keys_in_use(), 1u);
}

}  // namespace
}  // namespace tessel::service
