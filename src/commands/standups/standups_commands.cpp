/*
 * Ties the standup command names to their standups_api functions in one constant table.
 */
#include "commands/standups/standups_commands.hpp"

#include <span>

#include "commands/standups/standups_api.hpp"

namespace tessel::commands::standups {

std::span<const CommandDeclaration> commands() {
  // Static storage keeps the table alive after the return, which the span needs because it owns
  // nothing.
  static constexpr CommandDeclaration kCommands[] = {
      command<&standups_api::day_entry>("get_standup_day", {"projectId", "day"}),
      command<&standups_api::create>("create_standup", {"projectId", "day"}),
      command<&standups_api::delete_>("delete_standup", {"id"}),
      command<&standups_api::list>("list_standups", {"projectId"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::standups
