/*
 * Declares the actor commands by binding each page name to its function in actors_api.
 */
#include "commands/actors/actors_commands.hpp"

#include <span>

#include "commands/actors/actors_api.hpp"

namespace tessel::commands::actors {

std::span<const CommandDeclaration> commands() {
  // The keys stand in the order of the function's parameters after the state, so "projectId"
  // belongs to project_id. The array is static, which keeps the returned span valid after the
  // call.
  static constexpr CommandDeclaration kCommands[] = {
      command<&actors_api::list>("list_actors", {"projectId"}),
      command<&actors_api::get>("get_actor", {"id"}),
      command<&actors_api::create>("create_actor", {"projectId", "name", "lastName"}),
      command<&actors_api::update>("update_actor", {"id", "name", "lastName", "attributes"}),
      command<&actors_api::delete_>("delete_actor", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::actors
