// The node-definition catalogue: the one built-in table of node types. Each definition names a
// node type (a URN under "urn:hd:node:"), how the page shows it, where a node of the type may
// stand as a root, which types it accepts as children and the content a new node starts with. The
// table is built on first use, never changes afterwards and is read by any thread without a lock.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/gocompat/json/any.hpp"

namespace tessel::service {

struct NodeDefinition {
  std::string type;
  std::string label;
  std::string icon;
  // The context words in which a node of the type may be a root; absent or empty allows every
  // context (an empty list stays a list: the page receives [] rather than null).
  std::optional<std::vector<std::string>> root_contexts;
  std::vector<std::string> allowed_children;
  domain::AttributeMap default_content;

  bool operator==(const NodeDefinition&) const = default;
};

namespace registry {

// Returns one definition; of a key given twice in `default_content` the later pair wins.
[[nodiscard]] NodeDefinition def(
    std::string_view type, std::string_view label, std::string_view icon,
    std::optional<std::vector<std::string>> root_contexts,
    std::vector<std::string> allowed_children,
    std::initializer_list<std::pair<std::string_view, gocompat::json::GoAny>> default_content);

// Returns the two definitions of one context: its block (a root only in `context`, holding only
// the group) and then its content group (a root anywhere, content "nodes" = []).
[[nodiscard]] std::pair<NodeDefinition, NodeDefinition> block_and_group(
    std::string_view block_type, std::string_view block_label, domain::ContextType context,
    std::string_view group_type);

// Returns a freshly built catalogue: the 37 definitions in their fixed order.
[[nodiscard]] std::vector<NodeDefinition> defaults();

// Returns the shared catalogue, building it on the first call.
[[nodiscard]] const std::vector<NodeDefinition>& all();

// Returns the definition whose type equals `type` byte for byte, or null.
[[nodiscard]] const NodeDefinition* find(std::string_view type);

// Returns whether a node of `definition` may be a root in `context`.
[[nodiscard]] bool allows_root(const NodeDefinition& definition, domain::ContextType context);

// Returns whether `parent` accepts a child of `child_type`.
[[nodiscard]] bool allows_child(const NodeDefinition& parent, std::string_view child_type);

}  // namespace registry
}  // namespace tessel::service
