// The two ways to hold the migration lock (Environment::migration_lock): alone, as a migration or
// a restore does while it replaces the data folder, or shared, as every command that touches
// records does. A replacement that is waiting holds back new sharers, so a steady stream of edits
// can never keep a restore or a migration waiting for ever.
#pragma once

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace tessel::migration {

// Returns `lock` held alone, once every sharer has let go; new sharers wait meanwhile.
[[nodiscard]] std::unique_lock<std::shared_mutex> replace_folder(std::shared_mutex& lock);

// The lock held alone for a run or a restore (replace_folder), which calls `before_release` (when
// set) as its last act before it lets go, whatever way the work ends.
class FolderReplacement {
 public:
  FolderReplacement(std::shared_mutex& lock, std::function<void()> before_release)
      : held_(replace_folder(lock)), before_release_(std::move(before_release)) {}
  FolderReplacement(const FolderReplacement&) = delete;
  FolderReplacement& operator=(const FolderReplacement&) = delete;
  ~FolderReplacement() {
    if (before_release_) before_release_();
  }

 private:
  std::unique_lock<std::shared_mutex> held_;
  std::function<void()> before_release_;
};

// Returns `lock` held shared, after any replacement waiting for it has had its turn.
[[nodiscard]] std::shared_lock<std::shared_mutex> share_folder(std::shared_mutex& lock);

}  // namespace tessel::migration
