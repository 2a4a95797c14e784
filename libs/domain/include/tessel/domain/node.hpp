// The content tree of a record: `Node` records in `NodeList`s. A record's "nodes" and a node's
// "children" are node lists, whose entries may be empty: a stored null stays in its place and is
// written back as null (the services refuse to work on a tree holding one).
//
// A tree read from a file can be thousands of levels deep, so a node list releases and copies its
// subtree with a work list instead of one nested call per level.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/de.hpp"
#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/gocompat/json/record_reader.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/time/time.hpp"

namespace tessel::domain {

using time::GoTime;

// Free-form values under text keys, kept and written in key byte order.
using AttributeMap = gocompat::json::GoAny::Object;

struct Node;

// The entries of a content tree level, in order; an entry is absent where the file holds null.
class NodeList : public std::vector<std::optional<Node>> {
 public:
  using std::vector<std::optional<Node>>::vector;

  NodeList() = default;
  NodeList(const NodeList& other);
  NodeList(NodeList&& other) noexcept = default;
  NodeList& operator=(const NodeList& other);
  NodeList& operator=(NodeList&& other) noexcept = default;
  ~NodeList();

  // Equal when both trees hold the same entries in the same places.
  friend bool operator==(const NodeList& a, const NodeList& b);
};

// One node of a content tree (the records that own trees name it in their "nodes").
struct Node {
  std::string id;
  std::string type;  // a node-type URN under urn:hd:node:
  std::optional<std::string> parent_id;
  std::string context_id;
  Closed<ContextType> context_type;
  std::optional<AttributeMap> content;
  std::int64_t position = 0;
  std::optional<std::string> actor_id;
  GoTime created_at;
  GoTime updated_at;
  NodeList children;

  bool operator==(const Node&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Node::id), field("type", &Node::type),
        field("parentId", &Node::parent_id, kOmitWhenAbsent), field("contextId", &Node::context_id),
        field("contextType", &Node::context_type),
        field("content", &Node::content, kNullWhenAbsent), field("position", &Node::position),
        field("actorId", &Node::actor_id, kOmitWhenAbsent), field("createdAt", &Node::created_at),
        field("updatedAt", &Node::updated_at), field("children", &Node::children, kOmitWhenEmpty));
  }
};

}  // namespace tessel::domain

namespace tessel::gocompat::json {

// A node list is read and written as a list of optional nodes; an absent entry is null.
template <>
struct ValueReader<domain::NodeList> : ValueReader<std::vector<std::optional<domain::Node>>> {};
template <>
struct ValueWriter<domain::NodeList> : ValueWriter<std::vector<std::optional<domain::Node>>> {};

}  // namespace tessel::gocompat::json
