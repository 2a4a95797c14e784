/*
 * Works out the position number a task gets when it is moved within an ordered list. The
 * neighbours are first looked up in the list without the moving task, and the new position is then
 * chosen between or beyond them. When two neighbours are too close, the answer is `kNoRoom`, and
 * renumbering gives the list fresh, evenly spaced positions. Lists are expected in ascending order
 * of position.
 */
#include "tessel/service/tasks/moves.hpp"

#include <algorithm>
#include <optional>

namespace tessel::service::tasks {
namespace {

// Returns the index of the first task named `id`, or none.
std::optional<std::size_t> index_of(std::span<const store::TaskPosition* const> tasks,
                                    std::string_view id) {
  const auto found = std::find_if(tasks.begin(), tasks.end(),
                                  [&](const store::TaskPosition* task) { return task->id == id; });
  if (found == tasks.end()) return std::nullopt;
  return static_cast<std::size_t>(found - tasks.begin());
}

std::expected<double, MoveError> midpoint(double low, double high) {
  const double middle = (high - low) * 0.5 + low;
  // Close doubles can round the middle onto one of the ends, which would give two tasks the same
  // position. Reversed bounds are refused here as well.
  if (high - low < kSmallestGap || middle <= low || middle >= high) {
    return std::unexpected(MoveError::kNoRoom);
  }
  return middle;
}

}  // namespace

std::expected<double, MoveError> position_between(const store::MoveNeighbours& neighbours) {
  if (!neighbours.found) return std::unexpected(MoveError::kMissing);
  if (neighbours.below && neighbours.above) return midpoint(*neighbours.below, *neighbours.above);
  // With just one neighbour the task goes a full step beyond it: above the last task, or below the
  // first.
  if (neighbours.below) return *neighbours.below + kPositionStep;
  if (neighbours.above) return *neighbours.above - kPositionStep;
  return std::unexpected(MoveError::kMissing);
}

store::MoveNeighbours neighbours_among(std::span<const store::TaskPosition> tasks,
                                       std::string_view moving_id, std::string_view after_id,
                                       std::string_view before_id) {
  std::vector<const store::TaskPosition*> others;
  others.reserve(tasks.size());
  for (const store::TaskPosition& task : tasks) {
    // Leaving the moving task out keeps it from being its own neighbour.
    if (task.id != moving_id) others.push_back(&task);
  }
  const std::optional<std::size_t> after =
      after_id.empty() ? std::nullopt : index_of(others, after_id);
  const std::optional<std::size_t> before =
      before_id.empty() ? std::nullopt : index_of(others, before_id);
  store::MoveNeighbours neighbours;
  // The sizes differ only if the moving task was in the list. Each named neighbour must exist too,
  // and at least one must be named.
  neighbours.found = others.size() != tasks.size() && (after_id.empty() || after) &&
                     (before_id.empty() || before) && (after || before);
  if (!neighbours.found) return neighbours;
  const auto position_at = [&](std::size_t index) -> std::optional<double> {
    if (index < others.size()) return others[index]->position;
    return std::nullopt;
  };
  if (after) {
    neighbours.below = others[*after]->position;
    // In [a, b, c], after a and before c gives max(1, 2) = 2, so the bounds are a and c, with b
    // between them. If `before` stands ahead of `after`, the task following `after` is used, or
    // none at the end.
    neighbours.above = position_at(before ? std::max(*after + 1, *before) : *after + 1);
  } else {
    // Ahead of the first task there is no lower bound, and the position becomes a step below it.
    if (*before > 0) neighbours.below = others[*before - 1]->position;
    neighbours.above = others[*before]->position;
  }
  return neighbours;
}

std::expected<double, MoveError> position_between(std::span<const store::TaskPosition> tasks,
                                                  std::string_view moving_id,
                                                  std::string_view after_id,
                                                  std::string_view before_id) {
  return position_between(neighbours_among(tasks, moving_id, after_id, before_id));
}

// Writes the new positions into the caller's tasks as well as returning them.
std::vector<store::TaskPosition> renumber(std::span<store::TaskPosition> tasks) {
  std::vector<store::TaskPosition> positions;
  if (tasks.empty()) return positions;
  // Numbering starts above the last old position: with 5 there, two tasks get 5 plus one step and
  // 5 plus two steps, so in an ascending list no new position equals an old one.
  const double base = tasks.back().position;
  for (std::size_t index = 0; index < tasks.size(); ++index) {
    tasks[index].position = base + static_cast<double>(index + 1) * kPositionStep;
  }
  positions.reserve(tasks.size());
  // The result lists the last task first. The test comes before the decrement, so the unsigned
  // index does not wrap inside the loop.
  for (std::size_t index = tasks.size(); index-- > 0;) {
    positions.push_back({tasks[index].id, tasks[index].position});
  }
  return positions;
}

}  // namespace tessel::service::tasks
