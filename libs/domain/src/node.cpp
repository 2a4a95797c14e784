/*
 * Copies, releases and compares node trees with explicit work lists instead of recursion, so a
 * deep tree does not use up the call stack. The helpers deal with one node's members as listed by
 * Node::json_fields, and the child lists are queued as separate work. A member left out of
 * json_fields would be neither copied nor compared.
 */
#include "tessel/domain/node.hpp"

#include <tuple>
#include <type_traits>

#include "tessel/base/expected.hpp"

namespace tessel::domain {
namespace {

// Returns a copy of every stored member of `node` but its children.
Node copy_without_children(const Node& node) {
  Node copy;
  std::apply(
      [&](const auto&... declared) {
        auto assign = [&](const auto& one) {
          using Member = typename std::remove_cvref_t<decltype(one)>::MemberType;
          // Assigning the child list here would call the NodeList copy from within itself, one
          // nested call per level of the tree.
          if constexpr (!std::is_same_v<Member, NodeList>) copy.*(one.member) = node.*(one.member);
        };
        (assign(declared), ...);
      },
      Node::json_fields().fields);
  return copy;
}

// Returns whether every stored member of the two nodes but their children is equal.
bool equal_without_children(const Node& a, const Node& b) {
  return std::apply(
      [&](const auto&... declared) {
        auto equal = [&](const auto& one) {
          using Member = typename std::remove_cvref_t<decltype(one)>::MemberType;
          // Children count as equal here because the caller queues them as a pair of their own.
          if constexpr (std::is_same_v<Member, NodeList>) {
            return true;
          } else {
            return a.*(one.member) == b.*(one.member);
          }
        };
        return (equal(declared) && ...);
      },
      Node::json_fields().fields);
}

// Moves the child lists of `level`'s nodes onto `pending`, leaving the nodes without children.
void detach_children(NodeList& level, std::vector<NodeList>& pending) {
  for (std::optional<Node>& entry : level) {
    if (entry && !entry->children.empty()) pending.push_back(std::move(entry->children));
  }
}

}  // namespace

NodeList::NodeList(const NodeList& other) : std::vector<std::optional<Node>>() {
  if (other.empty()) return;
  struct Level {
    const NodeList* from;
    NodeList* to;
  };
  std::vector<Level> pending{{&other, this}};
  while (!pending.empty()) {
    Level level = pending.back();
    pending.pop_back();
    // Reserved in full, so the addresses of the copies taken below stay valid.
    level.to->reserve(level.from->size());
    for (const std::optional<Node>& entry : *level.from) {
      // The empty entry is appended before the null check, so a null keeps its position in the
      // copy.
      std::optional<Node>& copy = level.to->emplace_back();
      if (!entry) continue;
      copy.emplace(copy_without_children(*entry));
      if (!entry->children.empty()) pending.push_back({&entry->children, &copy->children});
    }
  }
}

NodeList& NodeList::operator=(const NodeList& other) {
  // The copy is complete before the old content is released, so assigning a list from one of its
  // own subtrees works, and a copy that throws leaves the target as it was.
  if (this != &other) *this = NodeList(other);
  return *this;
}

NodeList::~NodeList() {
  std::vector<NodeList> pending;
  detach_children(*this, pending);
  while (!pending.empty()) {
    // Taken out of pending before the next call, which may grow the vector and move its elements.
    NodeList level = std::move(pending.back());
    pending.pop_back();
    // With its nodes' children moved away, this list's own destructor finds nothing to queue and
    // nests no further.
    detach_children(level, pending);
  }
}

bool operator==(const NodeList& a, const NodeList& b) {
  std::vector<std::pair<const NodeList*, const NodeList*>> pending{{&a, &b}};
  while (!pending.empty()) {
    auto [left, right] = pending.back();
    pending.pop_back();
    if (left->size() != right->size()) return false;
    for (std::size_t i = 0; i < left->size(); ++i) {
      const std::optional<Node>& one = (*left)[i];
      const std::optional<Node>& other = (*right)[i];
      // A null entry equals only another null entry, not a node with empty members.
      if (one.has_value() != other.has_value()) return false;
      if (!one) continue;
      if (!equal_without_children(*one, *other)) return false;
      pending.push_back({&one->children, &other->children});
    }
  }
  return true;
}

}  // namespace tessel::domain
