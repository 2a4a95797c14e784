#include "command/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tessel {
namespace {

// Every task handed over runs once, whether the workers are asleep, watching for the next task
// after one they ran, or busy, and however the handing over and the watching interleave.
TEST(WorkerPool, RunsEveryTaskWhetherItsWorkersSleepWatchOrWork) {
  struct Case {
    std::size_t workers;
    int bursts;
    int tasks_per_burst;
    std::chrono::microseconds pause;  // between bursts: inside, around and past the watch
  };
  const Case cases[] = {
      {1, 200, 1, std::chrono::microseconds(0)},
      {1, 50, 5, std::chrono::microseconds(100)},
      {4, 50, 9, std::chrono::microseconds(300)},
      {4, 20, 3, WorkerPool::kWatchBeforeSleep + std::chrono::microseconds(200)},
      {8, 100, 2, std::chrono::microseconds(50)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.workers << " workers, " << test.bursts << " bursts of "
                                    << test.tasks_per_burst);
    std::atomic<int> ran{0};
    const int total = test.bursts * test.tasks_per_burst;
    std::promise<void> all_ran;
    {
      WorkerPool pool(test.workers);
      for (int burst = 0; burst < test.bursts; ++burst) {
        for (int task = 0; task < test.tasks_per_burst; ++task) {
          pool.spawn([&] {
            if (ran.fetch_add(1) + 1 == total) all_ran.set_value();
          });
        }
        std::this_thread::sleep_for(test.pause);
      }
      // Each task runs without the pool's end having to push it through.
      EXPECT_EQ(all_ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    EXPECT_EQ(ran.load(), total);
  }
}

}  // namespace
}  // namespace tessel
