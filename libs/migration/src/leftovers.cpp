/*
 * Deletes the old data folders that a restore has replaced, in the background or in one sweep.
 * LeftoverRemoval queues paths and deletes them one at a time on a single thread; mutex_ guards
 * the queue and both flags, and changed_ wakes both that thread and callers of wait. A path it
 * fails to delete is only logged. remove_leftovers does the sweep in the caller's thread, matching
 * names inside the data folder and beside it.
 */
#include "tessel/migration/leftovers.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "tessel/file/atomic_write.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/file/remove_tree.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

// Removes every entry of the folder at `path` whose name `is_leftover` accepts; a folder that
// cannot be opened has none to remove.
template <typename Test>
std::expected<void, Error> remove_in(file::FileSystem& file_system, const std::string& path,
                                     const Test& is_leftover) {
  auto folder = file_system.open_folder(path, file::Links::kFollow);
  if (!folder) return {};
  auto entries = (*folder)->list();
  if (!entries) return std::unexpected(Error::io(path, entries.error()));
  std::expected<void, Error> result;
  for (const file::FolderEntry& entry : *entries) {
    if (!is_leftover(entry.name)) continue;
    // One entry that cannot be removed does not stop the loop; the first failure is the one
    // returned.
    if (auto removed = file::remove_tree_in(**folder, entry.name); !removed && result) {
      result = std::unexpected(Error::io(removed.error().path, removed.error().source));
    }
  }
  return result;
}

}  // namespace

std::string replaced_name(int number) { return fmt::format("{}{}", kReplacedPrefix, number); }

// The suffix must be one or more digits: for the data folder "data", ".data.replaced-12" matches,
// while ".data.replaced-" and ".data.replaced-1a" do not.
bool is_leftover_name(std::string_view data_name, std::string_view name) {
  const std::string prefix = fmt::format(".{}.replaced-", data_name);
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Blocks until the queue is drained: run returns only once the queue is empty, so paths already
// queued are still tried.
LeftoverRemoval::~LeftoverRemoval() {
  {
    const std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LeftoverRemoval::remove_later(std::string path) {
  {
    const std::lock_guard guard(mutex_);
    queue_.push_back(std::move(path));
    // The thread starts with the first path, so an object that is never given one has nothing to
    // join.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
}

void LeftoverRemoval::wait() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, because run takes a path off before deleting it; removing_
  // covers that gap.
  changed_.wait(lock, [this] { return queue_.empty() && !removing_; });
}

void LeftoverRemoval::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    const std::string path = std::move(queue_.front());
    queue_.pop_front();
    removing_ = true;
    // Deleting a large tree can take long, so the lock is released to let remove_later add paths
    // meanwhile.
    lock.unlock();
    if (auto removed = file::remove_tree(file_system_, path); !removed) {
      fmt::print(stderr, "restore: the replaced folder {} is left for the next start: {}: {}\n",
                 store::display_path(path), store::display_path(removed.error().path),
                 removed.error().source.display());
    }
    lock.lock();
    removing_ = false;
    changed_.notify_all();
  }
}

std::expected<void, Error> remove_leftovers(const Context& context) {
  file::FileSystem& file_system = *context.file_system;
  auto inside = remove_in(file_system, context.data_dir, [](std::string_view name) {
    return (name.starts_with(kReplacedPrefix) && is_work_name(name)) ||
           name == kMigrationMarkTemporary;
  });
  std::string data = gocompat::filepath::clean(context.data_dir);
  // If the data folder is reached through a link, its siblings lie beside the link's target; the
  // cleaned path serves when resolving fails.
  if (auto canonical = file_system.canonical_path(data)) data = std::move(*canonical);
  const std::string data_name(gocompat::filepath::base(data));
  auto beside = remove_in(file_system, file::parent_folder(data),
                          [&](std::string_view name) { return is_leftover_name(data_name, name); });
  // Both sweeps have run by now, so a failure inside does not prevent the one beside; its error
  // comes first.
  if (!inside) return inside;
  return beside;
}

}  // namespace tessel::migration::backup
