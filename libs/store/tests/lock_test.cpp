#include "tessel/store/lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace tessel::store {
namespace {

using namespace std::chrono_literals;

TEST(LockTest, ReadersShareTheLock) {
  const Lock lock;
  auto first = lock.read();
  auto second = std::async(std::launch::async, [&] { return lock.read().owns_lock(); });
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(second.get());
}

TEST(LockTest, WriterWaitsForReadersAndExcludesThem) {
  const Lock lock;
  std::atomic<bool> writer_inside = false;
  auto reader = lock.read();
  auto writer = std::async(std::launch::async, [&] {
    auto guard = lock.write();
    writer_inside = true;
  });
  EXPECT_EQ(writer.wait_for(50ms), std::future_status::timeout);
  EXPECT_FALSE(writer_inside);
  reader.unlock();
  ASSERT_EQ(writer.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(writer_inside);
}

TEST(LockTest, AWriterThatFailsDoesNotBlockTheNext) {
  const Lock lock;
  const auto failing_change = [&] {
    auto guard = lock.write();
    throw std::runtime_error("change failed part-way");
  };
  EXPECT_THROW(failing_change(), std::runtime_error);
  auto next = std::async(std::launch::async, [&] {
    { auto writer = lock.write(); }
    return lock.read().owns_lock();
  });
  ASSERT_EQ(next.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(next.get());
}

TEST(LockTest, AMovedLockKeepsGuardingTheSameStore) {
  Lock original;
  auto guard = original.write();
  const Lock moved = std::move(original);
  auto reader = std::async(std::launch::async, [&] { return moved.read().owns_lock(); });
  EXPECT_EQ(reader.wait_for(50ms), std::future_status::timeout);
  guard.unlock();
  ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(reader.get());
}

}  // namespace
}  // namespace tessel::store
