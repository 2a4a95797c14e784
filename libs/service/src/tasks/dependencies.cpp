/*
 * Guards the blocker graph of tasks against circles and removes single blockers.
 */
#include "tessel/service/tasks/dependencies.hpp"

#include <deque>
#include <set>

namespace tessel::service::tasks {

// Walks breadth first from the new blocker through its own blockers. If B is already blocked by A,
// making B block A reaches A and answers true, as does a task blocking itself.
bool would_close_circle(std::string_view task_id, std::string_view blocker_id,
                        const BlockersOf& blockers_of) {
  std::deque<std::string> queue{std::string(blocker_id)};
  std::set<std::string, std::less<>> visited;
  while (!queue.empty()) {
    std::string id = std::move(queue.front());
    queue.pop_front();
    if (id == task_id) return true;
    // Skipping visited ids ends the walk even if the graph already holds a circle.
    if (!visited.insert(id).second) continue;
    if (std::optional<std::vector<std::string>> blockers = blockers_of(id)) {
      for (std::string& blocker : *blockers) queue.push_back(std::move(blocker));
    }
  }
  return false;
}

bool remove_blocker(std::vector<std::string>& depends_on, std::string_view blocker_id) {
  return std::erase(depends_on, blocker_id) > 0;
}

}  // namespace tessel::service::tasks
