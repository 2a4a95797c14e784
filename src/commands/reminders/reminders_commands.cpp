/*
 * Binds the reminder operations to their command names and argument keys in one constant table,
 * handed out as a span.
 */
#include "commands/reminders/reminders_commands.hpp"

#include <span>

#include "commands/reminders/reminders_api.hpp"

namespace tessel::commands::reminders {

std::span<const CommandDeclaration> commands() {
  // Keys follow the operation's parameters after the state, so "triggerAtIso" stands last for both
  // create and update. The array order is the registration order.
  static constexpr CommandDeclaration kCommands[] = {
      command<&reminders_api::create>(
          "create_reminder",
          {"projectId", "nodeId", "contextId", "contextType", "message", "triggerAtIso"}),
      command<&reminders_api::update>("update_reminder", {"id", "message", "triggerAtIso"}),
      command<&reminders_api::get>("get_reminder", {"id"}),
      command<&reminders_api::list_all>("list_reminders", {}),
      command<&reminders_api::dismiss>("dismiss_reminder", {"id"}),
      command<&reminders_api::undismiss>("undismiss_reminder", {"id"}),
      command<&reminders_api::delete_>("delete_reminder", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::reminders
