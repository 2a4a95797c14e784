// The whole-workspace data commands: seed the demonstration projects, purge every project and
// task.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::data {

// The demonstration data and purge commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::data
