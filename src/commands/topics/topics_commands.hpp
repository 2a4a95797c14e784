// The topic commands: list, read, create, change and delete topics, close and reopen them, set
// their resolution, add and remove their links and save their description document.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::topics {

// The topic commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::topics
