/*
 * Declares the task-group commands as compile-time data and hands out a view of them.
 */
#include "commands/task_groups/task_groups_commands.hpp"

#include <span>

#include "commands/task_groups/task_groups_api.hpp"

namespace tessel::commands::task_groups {

std::span<const CommandDeclaration> commands() {
  // The entries are built at compile time and, being static, outlive the call, so the returned
  // span stays valid.
  static constexpr CommandDeclaration kCommands[] = {
      command<&task_groups_api::list>("list_task_groups", {"projectId"}),
      command<&task_groups_api::list_all>("list_all_task_groups", {}),
      command<&task_groups_api::create>("create_task_group", {"projectId", "name"}),
      command<&task_groups_api::rename>("rename_task_group", {"id", "name"}),
      command<&task_groups_api::delete_>("delete_task_group", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::task_groups
