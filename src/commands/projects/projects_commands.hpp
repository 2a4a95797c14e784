// The project commands: list, create, rename and delete a project, choose or clear its image,
// set its deadline and the sections it shows.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::projects {

// The project commands in registration order, but for the deletion.
[[nodiscard]] std::span<const CommandDeclaration> commands();

// Deleting a project, registered after the actor commands.
[[nodiscard]] std::span<const CommandDeclaration> deletion_commands();

}  // namespace tessel::commands::projects
