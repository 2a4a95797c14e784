/*
 * Converts domain node trees into transfer trees, writes a transfer list as a JSON array and takes
 * such trees apart. Conversion and destruction both walk the tree with a work list in place of
 * recursion, so a deeply nested tree does not use up the call stack. Texts and content are moved,
 * so the domain nodes are emptied as their transfer records are filled.
 */
#include "tessel/dto/nodes.hpp"

#include <utility>

#include "tessel/base/expected.hpp"

namespace tessel::dto::content {
namespace {

// Returns the transfer record of every member of `node` but its children.
NodeDto without_children(domain::Node&& node) {
  NodeDto converted;
  converted.id = std::move(node.id);
  converted.node_type = std::move(node.type);
  converted.parent_id = std::move(node.parent_id);
  converted.context_id = std::move(node.context_id);
  converted.context_type = std::move(node.context_type.text());
  converted.content = std::move(node.content);
  converted.position = node.position;
  converted.actor_id = std::move(node.actor_id);
  converted.created_at = node.created_at;
  converted.updated_at = node.updated_at;
  return converted;
}

// Moves the child lists of `level`'s nodes onto `pending`, leaving the nodes without children.
void detach_children(NodeDtoList& level, std::vector<NodeDtoList>& pending) {
  for (std::optional<NodeDto>& entry : level) {
    if (entry && !entry->children.empty()) pending.push_back(std::move(entry->children));
  }
}

}  // namespace

NodeDtoList::~NodeDtoList() {
  std::vector<NodeDtoList> pending;
  detach_children(*this, pending);
  while (!pending.empty()) {
    NodeDtoList level = std::move(pending.back());
    pending.pop_back();
    // The list has lost its children before it goes out of scope, so its own destructor finds
    // nothing to queue and does not go deeper.
    detach_children(level, pending);
  }
}

NodeDtoList nodes(domain::NodeList list) {
  struct Level {
    domain::NodeList from;
    // Points at the list to fill, which is `converted` or the child list of a node converted
    // earlier.
    NodeDtoList* to;
  };
  NodeDtoList converted;
  std::vector<Level> pending;
  pending.push_back({std::move(list), &converted});
  while (!pending.empty()) {
    // Taken out before the loop below pushes child lists, because a push may reallocate `pending`.
    Level level = std::move(pending.back());
    pending.pop_back();
    // Reserved in full, so the child lists handed out below keep their addresses.
    level.to->reserve(level.from.size());
    for (std::optional<domain::Node>& entry : level.from) {
      // An empty entry still gets its slot, so [a, none, b] stays three entries long in the same
      // order.
      std::optional<NodeDto>& target = level.to->emplace_back();
      if (!entry) continue;
      domain::NodeList children = std::move(entry->children);
      target.emplace(without_children(std::move(*entry)));
      if (!children.empty()) pending.push_back({std::move(children), &target->children});
    }
  }
  return converted;
}

NodeDto NodeDto::from(domain::Node node) {
  domain::NodeList children = std::move(node.children);
  NodeDto converted = without_children(std::move(node));
  converted.children = nodes(std::move(children));
  return converted;
}

WriteResult write_value(Compact& compact, const NodeDtoList& list) {
  gocompat::json::Seq array = compact.write_seq();
  for (const std::optional<NodeDto>& entry : list) TESSEL_TRY_VOID(array.element(entry));
  return array.end();
}

}  // namespace tessel::dto::content
