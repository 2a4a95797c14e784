// The task-group commands: list a project's groups or all of them, create, rename and delete a
// group (deleting clears it from every task filed in it).
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::task_groups {

// The task group commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::task_groups
