// The backup commands: choosing and recording the backups folder, and listing, making, renaming,
// deleting and restoring the archives in it.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::backups {

// The backup commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::backups
