// The arithmetic of task moves. Positions are one global floating-point order over the tasks of
// every project; the page drops a task between two neighbours of a filtered list, and the moved
// task takes the midpoint of the neighbours it lands between (or one step past the end). When the
// neighbours are too close for a distinct midpoint, every task is spread out again once.
#pragma once

#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "tessel/store/repositories.hpp"

namespace tessel::service::tasks {

// The distance past the last (or before the first) task, and between tasks after a renumbering.
inline constexpr double kPositionStep = 1024.0;
// Neighbours closer than this have no usable midpoint.
inline constexpr double kSmallestGap = 0.000001;

enum class MoveError {
  kNoRoom,   // the neighbours are too close for a distinct midpoint
  kMissing,  // the moved task or a named neighbour is not in the list
};

// Returns the new position of a task dropped between `neighbours`: their midpoint, or one step
// past the only one there is.
[[nodiscard]] std::expected<double, MoveError> position_between(
    const store::MoveNeighbours& neighbours);

// Returns the neighbours of the task `moving_id` dropped right after `after_id` and right before
// `before_id` (an empty id: that side is not given; at least one is given), among `tasks` in list
// order, as store::MoveNeighbours describes them.
[[nodiscard]] store::MoveNeighbours neighbours_among(std::span<const store::TaskPosition> tasks,
                                                     std::string_view moving_id,
                                                     std::string_view after_id,
                                                     std::string_view before_id);

// Returns the new position of the task `moving_id` dropped right after `after_id` and right
// before `before_id` among `tasks` in list order: position_between(neighbours_among(...)).
[[nodiscard]] std::expected<double, MoveError> position_between(
    std::span<const store::TaskPosition> tasks, std::string_view moving_id,
    std::string_view after_id, std::string_view before_id);

// Spreads `tasks` out in their list order: the task at index k gets the last task's position plus
// (k + 1) * 1024. Changes the positions in `tasks` and returns the same changes as a position
// batch, from the last task to the first.
[[nodiscard]] std::vector<store::TaskPosition> renumber(std::span<store::TaskPosition> tasks);

}  // namespace tessel::service::tasks
