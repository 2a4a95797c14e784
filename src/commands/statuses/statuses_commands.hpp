// The custom-status commands: list, create, rename and delete the statuses shared by every
// project (deleting clears it from every task that has it).
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::statuses {

// The status commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::statuses
