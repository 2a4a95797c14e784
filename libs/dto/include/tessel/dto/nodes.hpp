// Content nodes as the page receives them: `NodeDto` with its whole subtree, in `NodeDtoList`s
// whose entries may be absent (a stored null, sent as null in its place). The records with content
// carry their node lists in this form. Stored trees can be thousands of levels deep, so converting
// and releasing a tree use work lists, and writing continues on fresh stack segments as the
// codec's writer does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tessel/domain/node.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::dto::content {

struct NodeDto;

// The entries of one level of a content tree, in order. It moves but does not copy, so no copy of
// a deep tree is ever made by accident.
class NodeDtoList : public std::vector<std::optional<NodeDto>> {
 public:
  NodeDtoList() = default;
  NodeDtoList(const NodeDtoList&) = delete;
  NodeDtoList& operator=(const NodeDtoList&) = delete;
  NodeDtoList(NodeDtoList&&) noexcept = default;
  NodeDtoList& operator=(NodeDtoList&&) noexcept = default;
  ~NodeDtoList();
};

struct NodeDto {
  Text id;
  Text node_type;  // a node-type URN under urn:hd:node:
  std::optional<Text> parent_id;
  Text context_id;
  Text context_type;  // the context type word as stored
  std::optional<FreeFormMap> content;
  std::int64_t position = 0;
  std::optional<Text> actor_id;
  GoTime created_at;
  GoTime updated_at;
  NodeDtoList children;

  // Returns the transfer record of `node` and of its whole subtree.
  static NodeDto from(domain::Node node);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &NodeDto::id), field("type", &NodeDto::node_type),
        field("parentId", &NodeDto::parent_id, kOmitWhenAbsent),
        field("contextId", &NodeDto::context_id), field("contextType", &NodeDto::context_type),
        field("content", &NodeDto::content, kNullWhenAbsent), field("position", &NodeDto::position),
        field("actorId", &NodeDto::actor_id, kOmitWhenAbsent),
        field("createdAt", &NodeDto::created_at), field("updatedAt", &NodeDto::updated_at),
        field("children", &NodeDto::children, kOmitWhenEmpty));
  }
};

// Returns the transfer form of a stored node list: one entry per entry, in order, an absent entry
// staying absent at every depth.
NodeDtoList nodes(domain::NodeList list);

// Writes the list as an array, an absent entry as null.
WriteResult write_value(Compact& compact, const NodeDtoList& list);

}  // namespace tessel::dto::content

// The codec writes these through the writers declared above.
template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::content::NodeDtoList> {
  [[nodiscard]] static WriteResult write(Compact& compact,
                                         const tessel::dto::content::NodeDtoList& value) {
    return tessel::dto::content::write_value(compact, value);
  }
};
