// The dispatcher: finds a request's command in the command table and starts its body as a
// detached task on the worker pool. It never waits for a command and holds no state; a name that
// is not in the table is rejected with "Command {name} not found".
#pragma once

#include "command/request.hpp"
#include "command/worker_pool.hpp"

namespace tessel::command_registry {

// Moves `request` into a new task running its command's body and returns true; returns false and
// leaves `request` unanswered and untouched when no command has its name.
[[nodiscard]] bool dispatch(CommandRequest& request, TaskRunner& runner);

// Dispatches `request`, rejecting it with "Command {name} not found" when no command has its name.
// The shell's one command handler.
void handle(CommandRequest request, TaskRunner& runner);

}  // namespace tessel::command_registry
