/*
 * Binds the page's command names to the functions of meetings_api.
 */
#include "commands/meetings/meetings_commands.hpp"

#include <span>

#include "commands/meetings/meetings_api.hpp"

namespace tessel::commands::meetings {

std::span<const CommandDeclaration> commands() {
  // The table is static because the returned span only points into it. The words in braces name
  // the parameters after the state, in their order.
  static constexpr CommandDeclaration kCommands[] = {
      command<&meetings_api::list>("list_meetings", {"projectId"}),
      command<&meetings_api::get>("get_meeting", {"id"}),
      command<&meetings_api::create>("create_meeting", {"projectId", "title", "dateIso"}),
      command<&meetings_api::update>("update_meeting", {"id", "title", "dateIso"}),
      command<&meetings_api::delete_>("delete_meeting", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::meetings
