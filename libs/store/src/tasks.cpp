#include "tessel/store/tasks.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store {
namespace {

void write_canonical_priority(domain::Task& task) {
  task.priority = domain::Closed<domain::TaskPriority>::from(task.priority_or_none());
}

using HeldTasks = std::vector<RecordCache<domain::Task>::Held>;

// Whether the task at place `a` of `held`, in file-name order, comes before the one at place `b`
// in the task order; equal tasks keep their file-name order.
bool comes_before(const HeldTasks& held, std::size_t a, std::size_t b) {
  if (held[a]->position < held[b]->position) return true;
  if (held[b]->position < held[a]->position) return false;
  if (order::task_before(*held[a], *held[b])) return true;
  if (order::task_before(*held[b], *held[a])) return false;
  return a < b;
}

// Returns the places of `held`, in file-name order, in the task order. The positions, which decide
// nearly every comparison, are sorted side by side with the places, so that the sort reads the
// tasks themselves only on a tie.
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
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.position < b.position) return true;
    if (b.position < a.position) return false;
    return comes_before(held, a.place, b.place);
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
  for (const std::size_t place : places_in_order(held)) sorted.push_back(std::move(held[place]));
  held = std::move(sorted);
}

// Returns copies of the tasks `held`, already in the task order, that `keep` accepts.
template <typename Keep>
std::vector<domain::Task> copies(const HeldTasks& held, Keep keep) {
  std::vector<domain::Task> tasks;
  for (const auto& task : held) {
    if (keep(*task)) tasks.push_back(*task);
  }
  return tasks;
}

// Returns where a task dropped between two neighbours lands among `held`, in file-name order, as
// MoveNeighbours tells it: one pass finds the moving task and the neighbours named (the first of
// each id in the task order), a second the task next to a neighbour, so the order is never sorted.
MoveNeighbours neighbours_among(const HeldTasks& held, std::string_view moving_id,
                                std::string_view after_id, std::string_view before_id) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  bool moving_found = false;
  std::size_t after = kNone;
  std::size_t before = kNone;
  for (std::size_t place = 0; place < held.size(); ++place) {
    const std::string& id = held[place]->id;
    if (id == moving_id) {
      moving_found = true;
      continue;
    }
    if (!after_id.empty() && id == after_id &&
        (after == kNone || comes_before(held, place, after))) {
      after = place;
    }
    if (!before_id.empty() && id == before_id &&
        (before == kNone || comes_before(held, place, before))) {
      before = place;
    }
  }
  MoveNeighbours neighbours;
  neighbours.found = moving_found && (after_id.empty() || after != kNone) &&
                     (before_id.empty() || before != kNone) && (after != kNone || before != kNone);
  if (!neighbours.found) return neighbours;

  // The task right after `after`, or right before `before` when only that is given.
  const bool follows_after = after != kNone;
  if (follows_after && before != kNone && comes_before(held, after, before)) {
    neighbours.below = held[after]->position;
    neighbours.above = held[before]->position;
    return neighbours;
  }
  const std::size_t given = follows_after ? after : before;
  std::size_t next = kNone;
  for (std::size_t place = 0; place < held.size(); ++place) {
    if (place == given || held[place]->id == moving_id) continue;
    const bool beyond =
        follows_after ? comes_before(held, given, place) : comes_before(held, place, given);
    if (!beyond) continue;
    const bool nearer = next == kNone || (follows_after ? comes_before(held, place, next)
                                                        : comes_before(held, next, place));
    if (nearer) next = place;
  }
  const std::optional<double> next_position =
      next == kNone ? std::nullopt : std::optional<double>(held[next]->position);
  if (follows_after) {
    neighbours.below = held[after]->position;
    neighbours.above = next_position;
  } else {
    neighbours.below = next_position;
    neighbours.above = held[before]->position;
  }
  return neighbours;
}

}  // namespace

std::expected<Tasks, StoreError> Tasks::open(std::string folder,
                                             std::shared_ptr<clock::Clock> clock,
                                             std::shared_ptr<ids::Ids> ids,
                                             file::FileSystem& file_system) {
  TESSEL_TRY_VOID(fs::ensure_dir(file_system, folder));
  return Tasks(std::move(folder), std::move(clock), std::move(ids), file_system);
}

std::expected<std::string, StoreError> Tasks::path(std::string_view id) const {
  return fs::record_path(folder_, id, fs::IdUse::kLookup);
}

std::expected<std::vector<RecordCache<domain::Task>::Held>, StoreError> Tasks::scan() const {
  return records::scan_strict(*file_system_, folder_, cache_);
}

std::expected<std::vector<RecordCache<domain::Task>::Held>, StoreError> Tasks::scan_in_order()
    const {
  TESSEL_TRY(auto held, scan());
  sort_in_order(held);
  return held;
}

std::expected<domain::Task, StoreError> Tasks::read(const std::string& file) const {
  TESSEL_TRY(const RecordCache<domain::Task>::Held task, cache_.read(*file_system_, file));
  return *task;
}

std::expected<void, StoreError> Tasks::write(const std::string& file,
                                             const domain::Task& task) const {
  auto written = fs::write_json(*file_system_, file, task);
  cache_.forget(file);
  return written;
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_all() const {
  const auto guard = lock_.read();
  TESSEL_TRY(const auto held, scan_in_order());
  return copies(held, [](const domain::Task&) { return true; });
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_by_project(
    std::string_view project_id) const {
  return list_where([&](const domain::Task& task) { return task.project_id == project_id; });
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_where(
    const std::function<bool(const domain::Task&)>& keep) const {
  const auto guard = lock_.read();
  // Only the tasks kept are put in order: a stable sort keeps the file-name order among equals
  // either way.
  TESSEL_TRY(auto held, records::scan_strict(*file_system_, folder_, cache_,
                                             [&](const domain::Task& task) { return keep(task); }));
  sort_in_order(held);
  return copies(held, [](const domain::Task&) { return true; });
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_mentioning(
    const MentionFilter<domain::Task>& keep) const {
  const auto guard = lock_.read();
  TESSEL_TRY(auto held, records::scan_strict(*file_system_, folder_, cache_, keep));
  sort_in_order(held);
  return copies(held, [](const domain::Task&) { return true; });
}

std::expected<std::vector<TaskPosition>, StoreError> Tasks::list_positions() const {
  const auto guard = lock_.read();
  TESSEL_TRY(const auto held, scan());
  std::vector<TaskPosition> positions;
  positions.reserve(held.size());
  for (const std::size_t place : places_in_order(held)) {
    positions.push_back({held[place]->id, held[place]->position});
  }
  return positions;
}

std::expected<std::vector<domain::Task>, StoreError> Tasks::list_blocked_by(
    std::string_view blocker_id) const {
  return list_where([&](const domain::Task& task) {
    return std::ranges::find(task.depends_on, blocker_id) != task.depends_on.end();
  });
}

std::expected<MoveNeighbours, StoreError> Tasks::move_neighbours(std::string_view moving_id,
                                                                 std::string_view after_id,
                                                                 std::string_view before_id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(const auto held, scan());
  return neighbours_among(held, moving_id, after_id, before_id);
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

  const auto guard = lock_.write();
  task.checklist.clear();
  // The position after the last task of the list order: sorting by position puts the highest
  // position last, whatever the ties. The scan only notes the highest position and keeps no task.
  std::optional<double> highest;
  TESSEL_TRY_VOID(
      records::scan_strict(*file_system_, folder_, cache_, [&](const domain::Task& stored) {
        if (!highest || *highest < stored.position) highest = stored.position;
        return false;
      }));
  task.position = highest ? *highest + kPositionStep : kPositionStep;
  TESSEL_TRY_VOID(write(file, task));
  return task;
}

std::expected<domain::Task, StoreError> Tasks::update(domain::Task task) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string file, path(task.id));
  TESSEL_TRY(domain::Task stored, read(file));
  write_canonical_priority(task);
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
  cache_.clear();
  return purged;
}

}  // namespace tessel::store
