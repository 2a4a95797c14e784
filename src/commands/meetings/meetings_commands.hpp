// The meeting-note commands: list, read, create, change and delete the notes of a project's
// meetings.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::meetings {

// The meeting commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::meetings
