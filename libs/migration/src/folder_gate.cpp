/*
 * Gives folder replacements precedence over new sharers. replace_folder() counts itself as waiting
 * before it blocks on the lock, and share_folder() holds back until no replacement is counted for
 * that lock.
 */
#include "tessel/migration/folder_gate.hpp"

#include <condition_variable>
#include <map>

namespace tessel::migration {
namespace {

// How many replacements wait for each lock, and the signal that one stopped waiting.
struct Waiting {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<const std::shared_mutex*, int> count;
};

Waiting& waiting() {
  static Waiting instance;
  return instance;
}

}  // namespace

std::unique_lock<std::shared_mutex> replace_folder(std::shared_mutex& lock) {
  Waiting& all = waiting();
  {
    const std::lock_guard guard(all.mutex);
    ++all.count[&lock];
  }
  std::unique_lock held(lock);
  {
    const std::lock_guard guard(all.mutex);
    // Sharers test for the key, not its number, so it must go at zero. With two waiting, the first
    // leaves 1 and sharers stay held back.
    if (--all.count[&lock] == 0) all.count.erase(&lock);
  }
  all.changed.notify_all();
  return held;
}

std::shared_lock<std::shared_mutex> share_folder(std::shared_mutex& lock) {
  Waiting& all = waiting();
  {
    std::unique_lock guard(all.mutex);
    all.changed.wait(guard, [&] { return !all.count.contains(&lock); });
  }
  return std::shared_lock(lock);
}

}  // namespace tessel::migration
