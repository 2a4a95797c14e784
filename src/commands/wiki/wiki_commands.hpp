// The wiki commands: list a project's pages with or without their content, fetch, create, rename
// and delete a page, and find the records that mention a page.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::wiki {

// The wiki commands in registration order.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::wiki
