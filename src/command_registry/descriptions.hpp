// The command descriptions: for each command, in table order, what its declaration derives (its
// name, its arguments as the page supplies them, its answer and its documentation), with the
// transfer records those types reach collected once. They exist for typed bindings of the command
// channel; no command reads them.
#pragma once

#include <vector>

#include "command/command_description.hpp"
#include "tessel/dto/descriptions.hpp"

namespace tessel::command_registry {

using tessel::CommandDescription;
using tessel::to_text;

// Describes every command of the table, registering in `types` each transfer record reached.
[[nodiscard]] std::vector<CommandDescription> describe_commands(dto::TypeCollection& types);

}  // namespace tessel::command_registry
