/*
 * Collects the ids of a root and all its descendants from a flat list of items, root first.
 */
#include "tessel/service/subtree.hpp"

#include <unordered_set>

namespace tessel::service {

std::vector<std::string> subtree(std::string_view root_id, std::span<const SubtreeItem> items) {
  std::vector<std::string> found_in_order{std::string(root_id)};
  std::unordered_set<std::string_view> found{root_id};
  // Items may come in any order: a child listed before its parent is picked up on a later pass.
  // Passes stop when one adds nothing.
  for (bool grew = true; grew;) {
    grew = false;
    for (const SubtreeItem& item : items) {
      if (!item.parent_id || !found.contains(*item.parent_id)) continue;
      // An id counts once, so duplicates and parent circles cannot keep the loop going.
      if (found.insert(item.id).second) {
        found_in_order.emplace_back(item.id);
        grew = true;
      }
    }
  }
  return found_in_order;
}

}  // namespace tessel::service
