// The content-node commands: a context's tree, the node-type table, making sure a wiki page or
// meeting note exists, and creating, changing, moving and deleting nodes.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::nodes {

void get_node_tree(CommandRequest request);
void get_node_definitions(CommandRequest request);
void ensure_node_context(CommandRequest request);
void create_node(CommandRequest request);
void create_node_after(CommandRequest request);
void update_node_content(CommandRequest request);
void move_node(CommandRequest request);
void delete_node(CommandRequest request);

}  // namespace tessel::commands::nodes
