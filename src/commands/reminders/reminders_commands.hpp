// The reminder commands: create, read, list, change, dismiss, undismiss and delete reminders.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::reminders {

// The reminder commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::reminders
