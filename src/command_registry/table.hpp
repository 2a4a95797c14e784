// The command table: the commands the page can call, each declared once by its area, fixed
// when the program is built. The table is the areas' lists in registration order. Names are
// lower-case words joined by underscores, 8 to 28 bytes long, and a name matches only itself,
// byte for byte.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "command/declaration.hpp"

namespace tessel::command_registry {

using CommandEntry = CommandDeclaration;
using tessel::CommandBody;
using tessel::kLongestName;
using tessel::kShortestName;
using tessel::Workers;

// Returns the commands in registration order.
[[nodiscard]] std::span<const CommandEntry> command_table();

// Returns the command named exactly `name`, or null. Only names of the same length are compared.
[[nodiscard]] const CommandEntry* find_command(std::string_view name);

}  // namespace tessel::command_registry
