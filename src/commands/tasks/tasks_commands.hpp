// The task commands: list, create, retitle, order and delete tasks, file them (project, group,
// deadline, status, priority, attributes), set their progress and blockers, and edit their
// checklists.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::tasks {

// The task commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::tasks
