/*
 * Binds the node command names to the functions of nodes_api. Each entry ties a function, fixed at
 * compile time, to the argument names the page sends. commands hands out a view of the whole
 * table.
 */
#include "commands/nodes/nodes_commands.hpp"

#include <span>

#include "commands/nodes/nodes_api.hpp"

namespace tessel::commands::nodes {

std::span<const CommandDeclaration> commands() {
  // The table is static so that the returned span stays valid after the call. Argument names stand
  // in the order of the function's parameters after the state, so a change to one signature needs
  // the same change here. create_node has a single name, "req", because the function takes one
  // request record.
  static constexpr CommandDeclaration kCommands[] = {
      command<&nodes_api::get_tree>("get_node_tree", {"contextId", "contextType"}),
      command<&nodes_api::definitions>("get_node_definitions", {}),
      command<&nodes_api::ensure_context>("ensure_node_context",
                                          {"contextId", "contextType", "projectId"}),
      command<&nodes_api::create>("create_node", {"req"}),
      command<&nodes_api::create_after>("create_node_after",
                                        {"contextId", "contextType", "afterId", "nodeType"}),
      command<&nodes_api::update_content>("update_node_content",
                                          {"contextId", "contextType", "id", "content"}),
      command<&nodes_api::move_node>("move_node",
                                     {"contextId", "contextType", "id", "newParentId", "position"})
          .documented(" Moves a node. A position beyond the 32-bit integer range is refused at the "
                      "command\n"
                      " boundary, since the earlier generation's integers are wider and the page's "
                      "positions are\n"
                      " small."),
      command<&nodes_api::delete_>("delete_node", {"contextId", "contextType", "id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::nodes
