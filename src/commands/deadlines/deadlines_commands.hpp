// The deadline commands: create, change, mark done, delete and list the dated milestones of
// projects, and find the records whose rich text mentions one.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::deadlines {

// The deadline commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::deadlines
