// The attachment commands: store a file sent by the page or chosen with the picker, reach a stored
// file as a path or a data URL, list and delete attachments, and keep the references records hold
// on them.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::attachments {

// The attachment commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::attachments
