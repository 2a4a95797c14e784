// The standup commands: list a project's standups, look up the standup of one day, write the
// standup of a day that has come, and delete a standup.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::standups {

// The standup commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::standups
