/*
 * Binds the deadline operations to their command names and parameter keys. The keys follow the
 * order of each operation's parameters after the state. No entry is marked without_records(), so
 * all of them count as commands that touch records.
 */
#include "commands/deadlines/deadlines_commands.hpp"

#include <span>

#include "commands/deadlines/deadlines_api.hpp"

namespace tessel::commands::deadlines {

std::span<const CommandDeclaration> commands() {
  // Static, because the span handed out refers to this array after the function has returned.
  static constexpr CommandDeclaration kCommands[] = {
      command<&deadlines_api::list_by_project>("list_deadlines", {"projectId"}),
      command<&deadlines_api::list_all>("list_all_deadlines", {}),
      command<&deadlines_api::create>("create_deadline",
                                      {"projectId", "name", "dateIso", "description"}),
      command<&deadlines_api::update>("update_deadline", {"id", "name", "dateIso", "description"}),
      command<&deadlines_api::set_done>("set_deadline_done", {"id", "done"}),
      command<&deadlines_api::delete_>("delete_deadline", {"id"}),
      command<&deadlines_api::find_references>("find_deadline_references", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::deadlines
