/*
 * Moves a request into a task only after its name was found, so a failed lookup leaves the caller
 * a request it can still reject.
 */
#include "command/dispatcher.hpp"

#include <fmt/format.h>

#include "command/table.hpp"

namespace tessel::command_registry {

bool dispatch(CommandRequest& request, TaskRunner& runner) {
  const CommandEntry* command = find_command(request.name());
  if (command == nullptr) return false;
  // The closure is mutable because the body takes the move-only request by value.
  runner.spawn(
      [body = command->body, request = std::move(request)]() mutable { body(std::move(request)); });
  return true;
}

void handle(CommandRequest request, TaskRunner& runner) {
  if (!dispatch(request, runner)) {
    request.reject(fmt::format("Command {} not found", request.name()));
  }
}

}  // namespace tessel::command_registry
