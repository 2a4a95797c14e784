/*
 * Binds the project operations to command names and argument keys in two constant tables, which
 * the caller receives as spans. Deletion has its own table so that it can be registered later than
 * the others.
 */
#include "commands/projects/projects_commands.hpp"

#include <span>

#include "commands/projects/projects_api.hpp"

namespace tessel::commands::projects {

std::span<const CommandDeclaration> commands() {
  // Keys follow the operation's parameters after the state and app handle: {"id", "deadlineId"}
  // fills `id`, then `deadline_id`. Both are strings, so swapped keys would still compile.
  static constexpr CommandDeclaration kCommands[] = {
      command<&projects_api::list>("list_projects", {}),
      command<&projects_api::create>("create_project", {"name"}),
      command<&projects_api::rename>("rename_project", {"id", "name"}),
      command<&projects_api::pick_and_set_image>("pick_and_set_project_image", {"id"})
          .documented(" A native file picker for the project's image, with the earlier "
                      "generation's title and\n"
                      " filter; null when cancelled, as the earlier generation answered."),
      command<&projects_api::clear_image>("clear_project_image", {"id"}),
      command<&projects_api::set_deadline>("set_project_deadline", {"id", "deadlineId"}),
      command<&projects_api::set_sections>("set_project_sections", {"id", "sections"}),
  };
  // The table is static, so the span outlives this call.
  return kCommands;
}

std::span<const CommandDeclaration> deletion_commands() {
  static constexpr CommandDeclaration kCommands[] = {
      command<&projects_api::delete_>("delete_project", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::projects
