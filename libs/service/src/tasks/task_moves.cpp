/*
 * Moves one task by giving it a position worked out from its neighbours, so that usually one
 * record is written. When the gap is used up, the whole order is renumbered and saved first, and
 * the position is then worked out again.
 */
#include <mutex>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/service/tasks/moves.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {

std::expected<void, ServiceError> TaskService::move_task(std::string_view id,
                                                         std::string_view after_id,
                                                         std::string_view before_id) const {
  // Naming no neighbour, or the task as its own neighbour, leaves the order as it is and counts as
  // success.
  if ((after_id.empty() && before_id.empty()) || after_id == id || before_id == id) return {};
  const store::TaskRepository& repository = services_.repositories().tasks();
  // Held from reading the neighbours to writing the position, so two moves cannot both choose a
  // place from the same old order.
  std::lock_guard move_guard(services_.move_lock());
  TESSEL_TRY(const store::MoveNeighbours neighbours,
             repository.move_neighbours(id, after_id, before_id));

  auto position = tasks::position_between(neighbours);
  if (!position && position.error() == tasks::MoveError::kNoRoom) {
    // Rare: every task is spread out again, and the move is worked out on the whole order.
    TESSEL_TRY(std::vector<store::TaskPosition> tasks, repository.list_positions());
    const std::vector<store::TaskPosition> spread = tasks::renumber(tasks);
    TESSEL_TRY_VOID(repository.set_positions(spread));
    position = tasks::position_between(tasks, id, after_id, before_id);
    if (!position) {
      return std::unexpected(
          ServiceError::invalid("move: no room between the neighbours even after renumbering"));
    }
  }
  // kNoRoom has been dealt with above, so an error left here is a different one, and it is
  // reported as not found.
  if (!position) return std::unexpected(ServiceError(store::StoreError::not_found()));

  const store::TaskPosition moved{std::string(id), *position};
  TESSEL_TRY_VOID(repository.set_positions(std::span(&moved, 1)));
  return {};
}

}  // namespace tessel::service
