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
  if (high - low < kSmallestGap || middle <= low || middle >= high) {
    return std::unexpected(MoveError::kNoRoom);
  }
  return middle;
}

// Returns the position right after `others[after]`: the midpoint with the task at `next`, or one
// step past it when `next` lies beyond the list.
std::expected<double, MoveError> after_index(std::span<const store::TaskPosition* const> others,
                                             std::size_t after, std::size_t next) {
  if (next < others.size()) return midpoint(others[after]->position, others[next]->position);
  return others[after]->position + kPositionStep;
}

}  // namespace

std::expected<double, MoveError> position_between(std::span<const store::TaskPosition> tasks,
                                                  std::string_view moving_id,
                                                  std::string_view after_id,
                                                  std::string_view before_id) {
  std::vector<const store::TaskPosition*> others;
  others.reserve(tasks.size());
  for (const store::TaskPosition& task : tasks) {
    if (task.id != moving_id) others.push_back(&task);
  }
  if (others.size() == tasks.size()) return std::unexpected(MoveError::kMissing);

  const std::optional<std::size_t> after =
      after_id.empty() ? std::nullopt : index_of(others, after_id);
  const std::optional<std::size_t> before =
      before_id.empty() ? std::nullopt : index_of(others, before_id);
  if ((!after_id.empty() && !after) || (!before_id.empty() && !before)) {
    return std::unexpected(MoveError::kMissing);
  }

  if (after && before) return after_index(others, *after, std::max(*after + 1, *before));
  if (after) return after_index(others, *after, *after + 1);
  if (!before) return std::unexpected(MoveError::kMissing);
  if (*before == 0) return others[0]->position - kPositionStep;
  return midpoint(others[*before - 1]->position, others[*before]->position);
}

std::vector<store::TaskPosition> renumber(std::span<store::TaskPosition> tasks) {
  std::vector<store::TaskPosition> positions;
  if (tasks.empty()) return positions;
  const double base = tasks.back().position;
  for (std::size_t index = 0; index < tasks.size(); ++index) {
    tasks[index].position = base + static_cast<double>(index + 1) * kPositionStep;
  }
  positions.reserve(tasks.size());
  for (std::size_t index = tasks.size(); index-- > 0;) {
    positions.push_back({tasks[index].id, tasks[index].position});
  }
  return positions;
}

}  // namespace tessel::service::tasks
