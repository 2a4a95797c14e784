// The migration commands: whether the data folder needs a migration, and the run that streams its
// events to the page over the channel the page passes.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::migration {

// The migration commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::migration
