// NodeService, every operation on the content trees of the workspace records: the node-type
// catalogue, making sure a context exists, a context's tree, and creating, moving, changing and
// deleting nodes. Each change reads the owning record's flat node list, changes it in memory and
// writes it back; the context's record key (Services::lock_record, kind = the context word) is
// held from the read to the write, so two changes of one context never lose one another.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/service/contexts.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/registry.hpp"
#include "tessel/service/services.hpp"

namespace tessel::service {

// What create_node asks for.
struct CreateNodeRequest {
  std::string node_type;
  std::optional<std::string> parent_id;  // absent for a root
  std::string context_id;
  domain::ContextType context_type;
  std::int64_t position = -1;  // negative: after the last sibling
  // Absent takes the type's default content; an empty map stays empty.
  std::optional<domain::AttributeMap> content;
};

class NodeService {
 public:
  explicit NodeService(const Services& services) : services_(services) {}

  // Returns the node-definition catalogue.
  [[nodiscard]] static const std::vector<NodeDefinition>& definitions() { return registry::all(); }

  // Creates the wiki page or meeting note `context_id` in `project_id` when it is missing; a
  // project that does not exist is refused with "not found".
  [[nodiscard]] std::expected<void, ServiceError> ensure_context(std::string_view context_id,
                                                                 domain::ContextType context,
                                                                 std::string_view project_id) const;

  // Returns the context's root nodes, each with its children filled in, siblings by position
  // (equal positions in stored order). A node whose parent is not stored is left out with all
  // below it, and so is every node no root reaches.
  [[nodiscard]] std::expected<std::vector<domain::Node>, ServiceError> tree(
      std::string_view context_id, domain::ContextType context) const;

  // Creates a node and returns it as stored. Refuses an unknown type, a root the type's contexts
  // do not allow, a missing parent and a child the parent's type does not accept.
  [[nodiscard]] std::expected<domain::Node, ServiceError> create(CreateNodeRequest request) const;

  // Creates a node of `node_type` with its default content directly after `after_id` among that
  // node's siblings, moving the later siblings up by one; returns it as stored.
  [[nodiscard]] std::expected<domain::Node, ServiceError> create_after(
      std::string_view context_id, domain::ContextType context, std::string_view after_id,
      std::string_view node_type) const;

  // Replaces the node's content (absent makes it null). For the content groups of wiki pages,
  // meeting notes, tasks and projects, the attachments the new content embeds are referenced
  // before it is written; in every context, those it no longer embeds are released after the
  // write, unless another node of the context (or a topic's description) still embeds them.
  [[nodiscard]] std::expected<void, ServiceError> update_content(
      std::string_view context_id, domain::ContextType context, std::string_view id,
      std::optional<domain::AttributeMap> content) const;

  // Gives the node a new parent (absent: a root) and position. Refuses a parent that is not in
  // the context ("parent node not found: {id}") and one that is the node itself or one of its
  // descendants, as either would drop the node out of the tree; the parent's accepted child types
  // are not checked and no sibling moves.
  [[nodiscard]] std::expected<void, ServiceError> move_node(
      std::string_view context_id, domain::ContextType context, std::string_view id,
      std::optional<std::string> new_parent_id, std::int64_t position) const;

  // Removes the node and all its descendants; an id that names no node removes nothing. Once
  // they are gone, the attachments their content embedded are released, unless another node of
  // the context (or a topic's description) still embeds them.
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view context_id,
                                                          domain::ContextType context,
                                                          std::string_view id) const;

 private:
  // Returns the attachments the record embeds outside its content nodes: a topic's description.
  [[nodiscard]] std::vector<std::string> held_beside_nodes(std::string_view context_id,
                                                           domain::ContextType context) const;
  [[nodiscard]] domain::Node new_node(std::string_view node_type,
                                      std::optional<std::string> parent_id,
                                      std::string_view context_id, domain::ContextType context,
                                      std::optional<domain::AttributeMap> content,
                                      std::int64_t position) const;
  [[nodiscard]] std::expected<domain::Node, ServiceError> persist_and_take_last(
      std::string_view context_id, domain::ContextType context, contexts::WorkingList nodes) const;

  const Services& services_;
};

}  // namespace tessel::service
