// TaskIndex, the lookups over every task that the task store answers without a pass over all of
// them: the task order (and with it the greatest position, at its end), the files holding each id,
// and the tasks naming each blocker. Before each use it is brought current from the task cache
// (RecordCache::refresh), which hands it only the files that may have changed since the last use,
// so a task edited by hand, replaced or restored is seen at the next call just as a listing sees
// it. A file that cannot be read is kept as its failure, and a use reports the first one in
// file-name order, as a strict listing does. The task order is a sorted array, so that walking
// every task in order reads one array rather than chasing a tree's nodes across memory: a refresh
// that changes a few files puts each in its place, one that changes more sorts the array again.
// Safe to share between threads: each use holds the index's own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::store {

class TaskIndex {
 public:
  using Held = RecordCache<domain::Task>::Held;

  // Brings the index current with the task files of `folder`, as `cache` holds them, and returns
  // what `use` returns given the index, or the failure a strict listing of the folder meets.
  template <typename Use>
  [[nodiscard]] auto use_current(file::FileSystem& file_system, const std::string& folder,
                                 const RecordCache<domain::Task>& cache, Use use)
      -> std::expected<std::invoke_result_t<Use&, const TaskIndex&>, StoreError> {
    const std::lock_guard lock(mutex_);
    TESSEL_TRY_VOID(refresh(file_system, folder, cache));
    return use(std::as_const(*this));
  }

  // The same for the uses that must not fail over another task's damage: a task file that cannot
  // be read is passed over (named on standard error) and `use` is given the others; only a folder
  // that cannot be listed fails.
  template <typename Use>
  [[nodiscard]] auto use_readable(file::FileSystem& file_system, const std::string& folder,
                                  const RecordCache<domain::Task>& cache, Use use)
      -> std::expected<std::invoke_result_t<Use&, const TaskIndex&>, StoreError> {
    const std::lock_guard lock(mutex_);
    if (auto refreshed = refresh(file_system, folder, cache); !refreshed) {
      if (failures_.empty()) return std::unexpected(std::move(refreshed).error());
      for (const auto& [name, failure] : failures_) pass_over(failure);
    }
    return use(std::as_const(*this));
  }

  // Hands `visit` every task as held, in the task order (position, creation time, id, then file
  // name).
  template <typename Visit>
  void each_in_order(Visit visit) const {
    for (const File* file : order_) visit(file->task);
  }
  // Returns the number of tasks.
  [[nodiscard]] std::size_t size() const { return order_.size(); }
  // Returns the greatest position of any task; none without tasks.
  [[nodiscard]] std::optional<double> greatest_position() const;
  // Returns where the task `moving_id` dropped between `after_id` and `before_id` lands.
  [[nodiscard]] MoveNeighbours move_neighbours(std::string_view moving_id,
                                               std::string_view after_id,
                                               std::string_view before_id) const;
  // Returns the tasks whose dependencies name `blocker_id`, in the task order.
  [[nodiscard]] std::vector<Held> blocked_by(std::string_view blocker_id) const;

 private:
  // A task file as last handed over: its task, or none while it fails to read.
  struct File {
    std::string name;
    Held task;
    std::uint64_t seen = 0;  // the refresh that last handed it over
  };
  // The task order over files holding a task; equal tasks in file-name order.
  struct Before {
    bool operator()(const File* a, const File* b) const;
  };

  // Names a task file that a use passed over on standard error.
  static void pass_over(const StoreError& failure);

  [[nodiscard]] std::expected<void, StoreError> refresh(file::FileSystem& file_system,
                                                        const std::string& folder,
                                                        const RecordCache<domain::Task>& cache);
  // Takes in the files that changed, leaving the task order to be sorted again after many.
  [[nodiscard]] std::expected<void, StoreError> take_changes(
      file::FileSystem& file_system, const std::string& folder,
      const RecordCache<domain::Task>& cache);
  // Notes that the file `name` holds `task`.
  void take(const std::string& name, Held task);
  // Notes that the file `name` fails to read with `failure`.
  void fail(const std::string& name, StoreError failure);
  // Forgets the file `name`, which is gone.
  void drop(std::string_view name);
  // Adds the task of `file` to the lookups, or takes it out.
  void link(const File& file);
  void unlink(const File& file);
  // Puts `file` in its place in the task order, or takes it out, while the refresh has changed
  // few files; beyond them the order is left to be sorted again.
  void place_in_order(const File& file, bool added);
  // Returns the first file in the task order holding the id `id`; none when no file does.
  [[nodiscard]] const File* first_of(std::string_view id) const;
  // Returns where `file`, which holds a task, stands in the task order.
  [[nodiscard]] std::vector<const File*>::const_iterator place_of(const File* file) const;

  std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::map<std::string, File, std::less<>> files_;
  // The files holding a task, in the task order (unless order_sorted_ is false mid-refresh).
  std::vector<const File*> order_;
  bool order_sorted_ = true;
  std::size_t changes_placed_ = 0;  // by the running refresh
  std::multimap<std::string, const File*, std::less<>> by_id_;
  std::multimap<std::string, const File*, std::less<>> by_blocker_;
  std::map<std::string, StoreError, std::less<>> failures_;  // by file name
};

}  // namespace tessel::store
