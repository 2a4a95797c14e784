// The folders a restore replaced. Once the new content is in, the old one is of no further use
// (the restore's safety archive holds it, and what no archive holds was moved aside), yet removing
// thousands of files takes longer than the restore itself. So a restore given a LeftoverRemoval
// moves the old folder to a name of its own in the data folder (".tessel-replaced-N", which
// backups, restores and listings pass over) and answers; the removal takes it away on a thread of
// its own, through folder handles, so that any tree the app could write goes however deep it is. A
// folder still there when the process ends is removed at the next start (remove_leftovers), before
// the stores open, with those that earlier versions set aside beside the data folder.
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

// Returns the name of the `number`th replaced folder in the data folder: ".tessel-replaced-N".
[[nodiscard]] std::string replaced_name(int number);

// Returns whether `name` is the name earlier versions gave a replaced folder beside the data
// folder named `data_name`: ".{data_name}.replaced-" and a number.
[[nodiscard]] bool is_leftover_name(std::string_view data_name, std::string_view name);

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

// Removes every replaced folder in the context's data folder and beside it, and the temporary
// file of a migration's mark that a run killed while writing it left; returns the first failure,
// after trying them all. Nothing else in or beside the data folder is touched.
[[nodiscard]] std::expected<void, Error> remove_leftovers(const Context& context);

}  // namespace tessel::migration::backup
