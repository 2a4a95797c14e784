// The dispatcher: finds a request's command in the command table and starts its body as a
// detached task, on the network workers for a command that waits on a remote host and on the
// shared workers for every other. It never waits for a command and holds no state; a name that is
// not in the table is rejected with "Command {name} not found". A body that throws is answered
// with a rejection, so no exception ever ends a worker.
#pragma once

#include "command/request.hpp"
#include "command/worker_pool.hpp"
#include "command_registry/table.hpp"

namespace tessel::command_registry {

// The runners commands start on; both must outlive every command started.
struct CommandRunners {
  TaskRunner& shared;   // every command but those that wait on a remote host
  TaskRunner& network;  // the commands that wait on a remote host
};

// Moves `request` into a new task running its command's body on the command's runner and returns
// true; returns false and leaves `request` unanswered and untouched when no command has its name.
[[nodiscard]] bool dispatch(CommandRequest& request, const CommandRunners& runners);
// The same with every command on `runner`.
[[nodiscard]] bool dispatch(CommandRequest& request, TaskRunner& runner);

// Dispatches `request`, rejecting it with "Command {name} not found" when no command has its name.
// The shell's one command handler.
void handle(CommandRequest request, const CommandRunners& runners);
// The same with every command on `runner`.
void handle(CommandRequest request, TaskRunner& runner);

// Runs the body of `command` with `request` on the caller's thread. A body that throws before
// answering is answered with the rejection "command {name} failed: {reason}"; the exception goes
// no further.
void run_body(const CommandEntry& command, CommandRequest request);

}  // namespace tessel::command_registry
