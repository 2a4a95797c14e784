/*
 * Keeps the tasks of a folder in memory, sorted in task order and findable by id and by the tasks
 * they depend on. `refresh` takes in what the record cache reports as changed, and `take`, `fail`
 * and `drop` apply each change to `files_`. The order and both lookups hold pointers into
 * `files_`, so a file is linked after its task is set and unlinked before that task is replaced or
 * erased. Queries rely on the order being sorted, which holds once `refresh` has returned.
 */
#include "task_index.hpp"

#include <algorithm>
#include <utility>

#include "tessel/store/kind_orders.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store {
namespace {

// The ids a task's dependencies name, each once.
std::vector<std::string_view> blockers_of(const domain::Task& task) {
  // The views point into the task's own strings, so the result must not outlive the task. Sorting
  // brings repeats together for `unique`: x, y, x becomes x, y.
  std::vector<std::string_view> blockers(task.depends_on.begin(), task.depends_on.end());
  std::ranges::sort(blockers);
  blockers.erase(std::unique(blockers.begin(), blockers.end()), blockers.end());
  return blockers;
}

// The files a refresh puts in their places in the task order one by one; beyond them the order is
// sorted again, which costs about as much as this many insertions into a long array.
constexpr std::size_t kChangesPlaced = 64;

}  // namespace

// Compares position first, then `task_before`, then file name. The name settles what is left, so
// two different files never tie, and a binary search for a file lands on exactly that file.
bool TaskIndex::Before::operator()(const File* a, const File* b) const {
  if (a->task->position < b->task->position) return true;
  if (b->task->position < a->task->position) return false;
  if (order::task_before(*a->task, *b->task)) return true;
  if (order::task_before(*b->task, *a->task)) return false;
  return a->name < b->name;
}

void TaskIndex::pass_over(const StoreError& failure) { records::detail::pass_over(failure); }

std::expected<void, StoreError> TaskIndex::refresh(file::FileSystem& file_system,
                                                   const std::string& folder,
                                                   const RecordCache<domain::Task>& cache) {
  // Files handed over in this round are stamped with the new number, which tells them apart from
  // those last seen earlier.
  ++generation_;
  changes_placed_ = 0;
  auto taken = take_changes(file_system, folder, cache);
  // Runs even when `taken` holds an error, so the tasks that could be read are still in order.
  // Files without a task are left out, as the comparison reads the task.
  if (!order_sorted_) {
    order_.clear();
    for (const auto& [name, file] : files_) {
      if (file.task) order_.push_back(&file);
    }
    std::ranges::sort(order_, Before{});
    order_sorted_ = true;
  }
  return taken;
}

std::expected<void, StoreError> TaskIndex::take_changes(file::FileSystem& file_system,
                                                        const std::string& folder,
                                                        const RecordCache<domain::Task>& cache) {
  const auto refreshed = cache.refresh(
      file_system, folder,
      [&](const std::string& name, std::optional<std::expected<Held, StoreError>> record) {
        // No record means the file is gone; a record holding an error means it is there but could
        // not be read.
        if (!record) {
          drop(name);
        } else if (!*record) {
          fail(name, std::move(*record).error());
        } else {
          take(name, std::move(**record));
        }
      });
  if (!refreshed) return std::unexpected(StoreError::io(folder, refreshed.error()));
  if (!refreshed->exists || refreshed->whole) {
    // Every file that is still there was handed over just now.
    for (auto file = files_.begin(); file != files_.end();) {
      // The successor is taken first because `drop` erases the current entry.
      const auto next = std::next(file);
      if (file->second.seen != generation_) drop(file->first);
      file = next;
    }
  }
  // Checked after the sweep, so a missing folder empties the index as well as returning an error.
  if (!refreshed->exists) {
    return std::unexpected(StoreError::io(folder, file::OsError::not_found_kind()));
  }
  // Failures stay until their file is read or dropped, so a refresh that finds nothing new still
  // reports an earlier one.
  if (!failures_.empty()) return std::unexpected(failures_.begin()->second);
  return {};
}

void TaskIndex::take(const std::string& name, Held task) {
  File& file = files_.try_emplace(name).first->second;
  // Stamped before the early return below; otherwise an unchanged file would be swept away as no
  // longer there.
  file.seen = generation_;
  if (const auto failed = failures_.find(name); failed != failures_.end()) failures_.erase(failed);
  if (file.task == task) return;
  // Unlinking needs the old task, whose position, id and dependencies locate the entries to
  // remove. Assigning the new one first would leave stale pointers behind.
  if (file.task) unlink(file);
  file.name = name;
  file.task = std::move(task);
  link(file);
}

void TaskIndex::fail(const std::string& name, StoreError failure) {
  File& file = files_.try_emplace(name).first->second;
  file.seen = generation_;
  file.name = name;
  if (file.task) {
    // A file that can no longer be read leaves the order and the lookups, but its entry stays so
    // that the sweep sees it as present.
    unlink(file);
    file.task.reset();
  }
  failures_.insert_or_assign(name, std::move(failure));
}

void TaskIndex::drop(std::string_view name) {
  const auto file = files_.find(name);
  if (file == files_.end()) return;
  if (file->second.task) unlink(file->second);
  if (const auto failed = failures_.find(name); failed != failures_.end()) failures_.erase(failed);
  // Comes last because `name` may be a view of this very entry's key, as in the sweep in
  // `take_changes`.
  files_.erase(file);
}

void TaskIndex::place_in_order(const File& file, bool added) {
  if (!order_sorted_) return;
  // A replaced task counts twice, once out and once in. With 64 allowed, 32 replacements are
  // placed singly, and the 33rd gives up at its unlink. From then on `order_` may hold pointers to
  // dropped files and must not be read until `refresh` rebuilds it.
  if (++changes_placed_ > kChangesPlaced) {
    order_sorted_ = false;
    return;
  }
  const auto place = std::ranges::lower_bound(order_, &file, Before{});
  if (added) {
    order_.insert(place, &file);
  } else {
    // The search finds the file itself only while its old task is still in place.
    order_.erase(place);
  }
}

void TaskIndex::link(const File& file) {
  place_in_order(file, true);
  by_id_.emplace(file.task->id, &file);
  // One entry per distinct blocker, which lets `unlink` remove exactly as many as were added.
  for (const std::string_view blocker : blockers_of(*file.task)) {
    by_blocker_.emplace(std::string(blocker), &file);
  }
}

void TaskIndex::unlink(const File& file) {
  place_in_order(file, false);
  // Several files can share a key, so the entry is picked by its file pointer; erasing by key
  // would remove the others too.
  const auto erase = [&](std::multimap<std::string, const File*, std::less<>>& lookup,
                         std::string_view key) {
    auto [first, last] = lookup.equal_range(key);
    for (; first != last; ++first) {
      if (first->second == &file) {
        lookup.erase(first);
        return;
      }
    }
  };
  erase(by_id_, file.task->id);
  for (const std::string_view blocker : blockers_of(*file.task)) erase(by_blocker_, blocker);
}

// Several files may carry the same id. The earliest in task order is chosen, so the answer does
// not depend on the order in which they were read.
const TaskIndex::File* TaskIndex::first_of(std::string_view id) const {
  const File* first = nullptr;
  auto [candidate, last] = by_id_.equal_range(id);
  for (; candidate != last; ++candidate) {
    if (first == nullptr || Before{}(candidate->second, first)) first = candidate->second;
  }
  return first;
}

std::vector<const TaskIndex::File*>::const_iterator TaskIndex::place_of(const File* file) const {
  return std::ranges::lower_bound(order_, file, Before{});
}

std::optional<double> TaskIndex::greatest_position() const {
  // The order is sorted by position first, so its last task has the greatest; an empty index has
  // none.
  if (order_.empty()) return std::nullopt;
  return order_.back()->task->position;
}

MoveNeighbours TaskIndex::move_neighbours(std::string_view moving_id, std::string_view after_id,
                                          std::string_view before_id) const {
  // The moving task is no neighbour of its own.
  const File* after = after_id.empty() || after_id == moving_id ? nullptr : first_of(after_id);
  const File* before = before_id.empty() || before_id == moving_id ? nullptr : first_of(before_id);
  MoveNeighbours neighbours;
  // The moving task must exist, at least one neighbour must be named, and each one named must be
  // known. Naming the moving task as its own neighbour leaves that pointer null, so the result is
  // not found.
  neighbours.found = by_id_.contains(moving_id) && (after_id.empty() || after != nullptr) &&
                     (before_id.empty() || before != nullptr) &&
                     (after != nullptr || before != nullptr);
  if (!neighbours.found) return neighbours;

  const auto is_moving = [&](const File* file) { return file->task->id == moving_id; };
  if (after != nullptr) {
    neighbours.below = after->task->position;
    // Right before `before` when that lies further on, else right after `after`.
    if (before != nullptr && Before{}(after, before)) {
      neighbours.above = before->task->position;
      return neighbours;
    }
    // With A at 1, the moving task at 2 and B at 3, a move after A skips the moving task and gives
    // below 1 and above 3. After the last task, `above` stays unset.
    auto next = std::next(place_of(after));
    while (next != order_.end() && is_moving(*next)) ++next;
    if (next != order_.end()) neighbours.above = (*next)->task->position;
    return neighbours;
  }
  neighbours.above = before->task->position;
  // Walks back from `before` past the moving task; if nothing else precedes it, `below` stays
  // unset and the move goes to the front.
  for (auto previous = place_of(before); previous != order_.begin();) {
    --previous;
    if (!is_moving(*previous)) {
      neighbours.below = (*previous)->task->position;
      break;
    }
  }
  return neighbours;
}

std::vector<TaskIndex::Held> TaskIndex::blocked_by(std::string_view blocker_id) const {
  std::vector<const File*> files;
  auto [first, last] = by_blocker_.equal_range(blocker_id);
  for (; first != last; ++first) files.push_back(first->second);
  // The lookup groups files by blocker, not by task order, so they are sorted here. Each file
  // appears once, because a repeated dependency was linked only once.
  std::ranges::sort(files, Before{});
  std::vector<Held> tasks;
  tasks.reserve(files.size());
  for (const File* file : files) tasks.push_back(file->task);
  return tasks;
}

}  // namespace tessel::store
