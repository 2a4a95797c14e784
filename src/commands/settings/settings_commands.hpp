// The settings commands: read and change settings.json, and pick a data folder.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::settings {

// The settings commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::settings
