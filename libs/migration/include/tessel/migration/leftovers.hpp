// The folders a restore traded out of the data folder's place. Once the new folder is in, the old
// one is of no further use (what it held is what the restore replaced, and the restore's safety
// archive keeps it), yet removing thousands of files takes longer than the restore itself. So a
// restore given a LeftoverRemoval moves the old folder aside under a name of its own beside the
// data folder (".{data folder's name}.replaced-N") and answers; the removal takes it away on a
// thread of its own. A folder still there when the process ends is removed at the next start
// (remove_leftovers), before the stores open.
#pragma once

#include <condition_variable>
#include <deque>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "tessel/file/file_system.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// Returns whether `name` is the name a restore gives a folder it set aside beside the data folder
// named `data_name`: ".{data_name}.replaced-" and a number.
[[nodiscard]] bool is_leftover_name(std::string_view data_name, std::string_view name);

// Returns the name of the `number`th leftover beside the data folder named `data_name`.
[[nodiscard]] std::string leftover_name(std::string_view data_name, int number);

class LeftoverRemoval {
 public:
  explicit LeftoverRemoval(file::FileSystem& file_system) : file_system_(file_system) {}
  LeftoverRemoval(const LeftoverRemoval&) = delete;
  LeftoverRemoval& operator=(const LeftoverRemoval&) = delete;
  // Finishes every removal handed over.
  ~LeftoverRemoval();

  // Removes the folder at `path` with everything in it, on the removal's thread; a failure is
  // named on standard error and the folder left for the next start.
  void remove_later(std::string path);
  // Returns once every removal handed over is done.
  void wait();

 private:
  void run();

  file::FileSystem& file_system_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  bool removing_ = false;
  bool stopping_ = false;
  std::thread thread_;  // started by the first removal handed over
};

// Removes every leftover folder beside the context's data folder; returns the first failure,
// after trying them all. Nothing else beside or in the data folder is touched.
[[nodiscard]] std::expected<void, Error> remove_leftovers(const Context& context);

}  // namespace tessel::migration::backup
