// The thread and message commands: list, create, rename and delete the threads of a topic, and
// list, add and delete the messages of a thread.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::threads {

// The thread commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::threads
