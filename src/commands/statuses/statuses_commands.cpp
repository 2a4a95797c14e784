/*
 * Lists the status commands as constant entries, each pairing a name with a statuses_api function
 * and its argument names.
 */
#include "commands/statuses/statuses_commands.hpp"

#include <span>

#include "commands/statuses/statuses_api.hpp"

namespace tessel::commands::statuses {

std::span<const CommandDeclaration> commands() {
  // Argument names follow the function's parameters after the state: rename takes id, then name.
  static constexpr CommandDeclaration kCommands[] = {
      command<&statuses_api::list>("list_statuses", {}),
      command<&statuses_api::create>("create_status", {"name"}),
      command<&statuses_api::rename>("rename_status", {"id", "name"}),
      command<&statuses_api::delete_>("delete_status", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::statuses
