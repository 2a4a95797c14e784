/*
 * Checks who may hold a store's lock together, by taking a guard and probing the mutex behind it
 * without waiting. The tests reach that mutex through the guard's mutex().
 */
#include "tessel/store/lock.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessel::store {
namespace {

// Whether a reader, and a writer, could take the mutex of a guard now; each probe lets go at once.
bool reader_may_enter(std::shared_mutex& mutex) {
  return std::shared_lock(mutex, std::try_to_lock).owns_lock();
}
bool writer_may_enter(std::shared_mutex& mutex) {
  return std::unique_lock(mutex, std::try_to_lock).owns_lock();
}

TEST(LockTest, ReadGuardsShareTheLockAndKeepWritersOut) {
  const Lock lock;
  auto reader = lock.read();
  ASSERT_TRUE(reader.owns_lock());
  EXPECT_TRUE(reader_may_enter(*reader.mutex()));
  EXPECT_FALSE(writer_may_enter(*reader.mutex()));
  // Unlocking frees the mutex but leaves the guard tied to it, so mutex() can still be asked
  // below.
  reader.unlock();
  EXPECT_TRUE(writer_may_enter(*reader.mutex()));
}

TEST(LockTest, AWriteGuardKeepsEveryoneOut) {
  const Lock lock;
  auto writer = lock.write();
  ASSERT_TRUE(writer.owns_lock());
  EXPECT_FALSE(reader_may_enter(*writer.mutex()));
  EXPECT_FALSE(writer_may_enter(*writer.mutex()));
}

TEST(LockTest, AWriterThatFailsLeavesTheLockFree) {
  const Lock lock;
  std::shared_mutex* mutex = nullptr;
  // The throw destroys the guard on its way out; the mutex belongs to the lock outside and
  // outlives it.
  const auto failing_change = [&] {
    auto guard = lock.write();
    mutex = guard.mutex();
    throw std::runtime_error("change failed part-way");
  };
  EXPECT_THROW(failing_change(), std::runtime_error);
  ASSERT_NE(mutex, nullptr);
  EXPECT_TRUE(writer_may_enter(*mutex));
}

TEST(LockTest, AMovedLockKeepsGuardingTheSameStore) {
  Lock original;
  auto guard = original.write();
  const Lock moved = std::move(original);
  // Must come before the next write(), which would otherwise wait for this guard forever.
  guard.unlock();
  EXPECT_EQ(moved.write().mutex(), guard.mutex());
}

}  // namespace
}  // namespace tessel::store
