/*
 * Keeps each task as a JSON file in one folder, answering most listings and position questions
 * from the task index and single reads from the record cache. Readers hold the store's lock
 * shared; writers hold it exclusively from their first read to their last write, so edits through
 * the same store do not overwrite each other. Writing or removing a task then makes the cache
 * forget its file, and the next use of the index takes the change in from there. The index's own
 * lock comes after the store's, since several readers may refresh it at once.
 */
#include "tessel/store/tasks.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "task_index.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store {
namespace {

// Rebuilds the priority from what priority_or_none() reads in it, so that create and update write
// the form from() gives rather than the caller's own. set_positions and update_checklist leave it
// as stored.
void write_canonical_priority(domain::Task& task) {
  task.priority = domain::Closed<domain::TaskPriority>::from(task.priority_or_none());
}

using HeldTasks = std::vector<RecordCache<domain::Task>::Held>;

// Returns the places of `held`, in file-name order, in the task order. The positions, which decide
// nearly every comparison, are sorted side by side with the places, so that the sort reads the
// tasks themselves only on a tie; equal tasks keep their file-name order.
std::vector<std::size_t> places_in_order(const HeldTasks& held) {
  struct Keyed {
    double position;
    std::size_t place;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(held.size());
  for (std::size_t place = 0; place < held.size(); ++place) {
    keyed.push_back({held[place]->position, place});
  }
  // std::sort does not keep equal elements in order, so the last test, on the place, is what does.
  // With positions 2, 1, 1 at places 0, 1, 2 and the last two tasks otherwise equal, the places
  // come out as 1, 2, 0.
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.position < b.position) return true;
    if (b.position < a.position) return false;
    if (order::task_before(*held[a.place], *held[b.place])) return true;
    if (order::task_before(*held[b.place], *held[a.place])) return false;
    return a.place < b.place;
  });
  std::vector<std::size_t> places;
  places.reserve(keyed.size());
  for (const Keyed& entry : keyed) places.push_back(entry.place);
  return places;
}

// Puts `held`, in file-name order, into the task order.
void sort_in_order(HeldTasks& held) {
  HeldTasks sorted;
  sorted.reserve(held.size());
  // Each place comes up exactly once, so no handle is moved from twice.
  for (const std::size_t place : places_in_order(held)) sorted.push_back(std::move(held[place]));
  held = std::move(sorted);
}

// Returns copies of the tasks `held`.
std::vector<domain::Task> copies(const HeldTasks& held) {
  std::vector<domain::Task> tasks;
  tasks.reserve(held.size());
  for (const auto& task : held) tasks.push_back(*task);
  return tasks;
}

}  // namespace

std::expected<Tasks, StoreError> Tasks::open(std::string folder,
                                             std::shared_ptr<clock::Clock> clock,
                                             std::shared_ptr<ids::Ids> ids,
                                             file::FileSystem& file_system) {
  TESSEL_TRY_VOID(fs::ensure_dir(file_system, folder));
  return Tasks(std::move(folder), std::move(clock), std::move(ids), file_system);
}

// The index is held by pointer because its mutex cannot be moved, while a store must be, as when
// open returns one.
Tasks::Tasks(std::string folder, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
             file::FileSystem& file_system)
    : StoreBase(std::move(folder), std::move(clock), std::move(ids), file_system),
      index_(std::make_unique<TaskIndex>()) {}

// Defaulted here, where TaskIndex is a complete type, which destroying the index needs. A store
// that has been moved from has no index and must not be asked for anything.
Tasks::Tasks(Tasks&& other) noexcept = default;
Tasks::~Tasks() = default;

// The caller holds lock_. `use` runs under the index's mutex, which is not recursive, so it must
// not come back into with_index or with_readable_index, and what it returns must not point into
// the index.
template <typename Use>
auto Tasks::with_index(Use use) const {
  return index_->use_current(*file_system_, folder_, cache_, std::move(use));
}

template <typename Use>
auto Tasks::with_readable_index(Use use) const {
  return index_->use_readable(*file_system_, folder_, cache_, std::move(use));
}

// Only forms the path; whether a file is there shows when it is read.
std::expected<std::string, StoreError> Tasks::path(std::string_view id) const {
  return fs::record_path(folder_, id, fs::IdUse::kLookup);
}

// Returns a copy, so that the methods that edit a task change their own and not the one the cache
// holds.
std::expected<domain::Task, StoreError> Tasks::read(const std::string& file) const {
  TESSEL_TRY(const RecordCache<domain::Task>::Held task, cache_.read(*file_system_, file));
  return *task;
}

std::expected<void, StoreError> Tasks::write(const std::string& file,
                                             const domain::Task& task) const {
  auto written = fs::write_json(*file_system_, file, task);
  // Done even when the write failed, as the cached task can then no longer be relied on to match
  // the file.
  cache_.forget(file);
  return written;
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_all() const {
  TESSEL_TRY(const HeldTasks held, list_held());
  // Copies after list_held has let go of the lock, so a writer waits only while the handles are
  // gathered.
  return copies(held);
}

std::expected<std::vector<HeldTask>, StoreError> Tasks::list_held() const {
  const auto guard = lock_.read();
  return with_index([](const TaskIndex& index) {
    std::vector<HeldTask> tasks;
    tasks.reserve(index.size());
    index.each_in_order([&](const HeldTask& task) { tasks.push_back(task); });
    return tasks;
  });
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_by_project(
    std::string_view project_id) const {
  // A project that has no tasks, or does not exist, gives an empty list. A damaged file fails the
  // call even when it belongs to another project.
  return list_where([&](const domain::Task& task) { return task.project_id == project_id; });
}

// `keep` runs under the store's lock and the index's, so it must not call this store. Only the
// tasks it accepts are copied.
std::expected<std::vector<domain::Task>, StoreError> Tasks::list_where(
    const std::function<bool(const domain::Task&)>& keep) const {
  const auto guard = lock_.read();
  return with_index([&](const TaskIndex& index) {
    std::vector<domain::Task> tasks;
    index.each_in_order([&](const HeldTask& task) {
      if (keep(*task)) tasks.push_back(*task);
    });
    return tasks;
  });
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_mentioning(
    const MentionFilter<domain::Task>& keep) const {
  const auto guard = lock_.read();
  // Scans the folder rather than walking the index, so the tasks still need sorting. The handles
  // are sorted first, and whole tasks are copied once, already in order.
  TESSEL_TRY(auto held, records::scan_strict(*file_system_, folder_, cache_, keep));
  sort_in_order(held);
  return copies(held);
}

std::expected<std::vector<TaskPosition>, StoreError> Tasks::list_positions() const {
  const auto guard = lock_.read();
  return with_index([](const TaskIndex& index) {
    std::vector<TaskPosition> positions;
    positions.reserve(index.size());
    index.each_in_order([&](const HeldTask& task) {
      positions.push_back({task->id, task->position});
    });
    return positions;
  });
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_blocked_by(
    std::string_view blocker_id) const {
  const auto guard = lock_.read();
  // A damaged file elsewhere does not stop the answer, but a task whose own file cannot be read is
  // missing from it.
  return with_readable_index([&](const TaskIndex& index) {
    std::vector<domain::Task> tasks;
    for (const auto& task : index.blocked_by(blocker_id)) tasks.push_back(*task);
    return tasks;
  });
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_readable_where(
    const std::function<bool(const domain::Task&)>& keep) const {
  const auto guard = lock_.read();
  return with_readable_index([&](const TaskIndex& index) {
    std::vector<domain::Task> tasks;
    index.each_in_order([&](const HeldTask& task) {
      if (keep(*task)) tasks.push_back(*task);
    });
    return tasks;
  });
}

std::expected<MoveNeighbours, StoreError> Tasks::move_neighbours(std::string_view moving_id,
                                                                 std::string_view after_id,
                                                                 std::string_view before_id) const {
  const auto guard = lock_.read();
  return with_index([&](const TaskIndex& index) {
    return index.move_neighbours(moving_id, after_id, before_id);
  });
}

std::expected<domain::Task, StoreError> Tasks::get_by_id(std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(const std::string file, path(id));
  return read(file);
}

std::expected<domain::Task, StoreError> Tasks::create(domain::Task task) const {
  if (task.id.empty()) task.id = ids_->new_id();
  write_canonical_priority(task);
  task.created_at = clock_->now();
  task.updated_at = task.created_at;
  TESSEL_TRY(const std::string file, fs::record_path(folder_, task.id, fs::IdUse::kCreate));

  // Held from reading the highest position to the write; otherwise two creates at once could take
  // the same position.
  const auto guard = lock_.write();
  task.checklist.clear();
  // The position after the last task of the list order, whatever the ties.
  TESSEL_TRY(const std::optional<double> highest,
             with_index([](const TaskIndex& index) { return index.greatest_position(); }));
  // Tasks at 1, 5 and 5 put the new one at 5 + kPositionStep; an empty folder puts it at
  // kPositionStep.
  task.position = highest ? *highest + kPositionStep : kPositionStep;
  TESSEL_TRY_VOID(write(file, task));
  return task;
}

std::expected<domain::Task, StoreError> Tasks::update(domain::Task task) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string file, path(task.id));
  TESSEL_TRY(domain::Task stored, read(file));
  write_canonical_priority(task);
  // The creation time, position and checklist come from the stored task, so a caller's stale copy
  // cannot undo a set_positions or update_checklist made since it was read.
  task.created_at = stored.created_at;
  task.position = stored.position;
  task.checklist = std::move(stored.checklist);
  task.updated_at = clock_->now();
  TESSEL_TRY_VOID(write(file, task));
  return task;
}

std::expected<void, StoreError> Tasks::set_positions(
    std::span<const TaskPosition> positions) const {
  const auto guard = lock_.write();
  // Read once, so that every task moved by one call gets the same update time. The first failure
  // ends the call, with the entries before it already written.
  const clock::GoTime now = clock_->now();
  for (const TaskPosition& entry : positions) {
    TESSEL_TRY(const std::string file, path(entry.id));
    TESSEL_TRY(domain::Task task, read(file));
    task.position = entry.position;
    task.updated_at = now;
    TESSEL_TRY_VOID(write(file, task));
  }
  return {};
}

std::expected<void, StoreError> Tasks::update_checklist(std::string_view id,
                                                        ChecklistEdit edit) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string file, path(id));
  TESSEL_TRY(domain::Task task, read(file));
  // A refusal from `edit` returns here, before the write, so the file keeps its old checklist.
  TESSEL_TRY(task.checklist, edit(std::move(task.checklist)));
  task.updated_at = clock_->now();
  return write(file, task);
}

std::expected<void, StoreError> Tasks::delete_(std::string_view id) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string file, path(id));
  auto removed = records::delete_strict(*file_system_, file);
  cache_.forget(file);
  return removed;
}

std::expected<void, StoreError> Tasks::purge() const {
  const auto guard = lock_.write();
  auto purged = fs::purge_dir(*file_system_, folder_);
  // Clears everything whatever the outcome, since a purge that fails may have removed some of the
  // files.
  cache_.clear();
  return purged;
}

bool Tasks::fill_held(FillSteps& steps) const {
  // The cache is filled first, so that the step after it can bring the index current from tasks
  // already held. A false here ends the fill before that step.
  if (!fill_folder(cache_, lock_, *file_system_, folder_, steps)) return false;
  return steps.run([&] {
    const auto guard = lock_.read();
    // A task file that fails is left to the command that lists it.
    (void)with_index([](const TaskIndex&) { return true; });
  });
}

}  // namespace tessel::store
