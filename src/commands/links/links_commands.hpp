// The commands that hand a folder, a web address, a link or a linked Markdown file to the desktop,
// read such a file, or let the person choose one. None of them reaches the data folder's records
// or the settings.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::links {

// Showing a folder and opening a web address, registered after the settings.
[[nodiscard]] std::span<const CommandDeclaration> shell_commands();

// The commands on linked files and links, in registration order.
[[nodiscard]] std::span<const CommandDeclaration> file_commands();

}  // namespace tessel::commands::links
