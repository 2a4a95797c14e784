// The actor commands: list, read, create, change and delete the people of a project.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::actors {

// The actor commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::actors
