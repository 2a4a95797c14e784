// The content-node commands: a context's tree, the node-type table, making sure a wiki page or
// meeting note exists, and creating, changing, moving and deleting nodes.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::nodes {

// The node commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::nodes
