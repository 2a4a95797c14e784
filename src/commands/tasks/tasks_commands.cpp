/*
 * Holds the table that ties the task command names to the tasks_api functions that carry them out.
 * Each entry takes the function as a template argument, then the command name and the names of the
 * request arguments. commands() hands the table out as a read-only view, and no task is touched
 * here.
 */
#include "commands/tasks/tasks_commands.hpp"

#include <span>

#include "commands/tasks/tasks_api.hpp"

namespace tessel::commands::tasks {

// The span points into the function's own static table, so a caller may keep it for the rest of
// the run and has nothing to free.
std::span<const CommandDeclaration> commands() {
  // The array has to be static because a span does not own its elements: a plain local array would
  // be gone on return. Being constexpr, each entry must stay a constant expression.
  static constexpr CommandDeclaration kCommands[] = {
      command<&tasks_api::list>("list_tasks", {}),
      command<&tasks_api::create>("create_task", {"projectId", "title", "startNow"}),
      command<&tasks_api::update_title>("update_task_title", {"id", "title"}),
      command<&tasks_api::add_checklist_item>("add_checklist_item", {"taskId", "text"}),
      command<&tasks_api::rename_checklist_item>("rename_checklist_item",
                                                 {"taskId", "itemId", "text"}),
      command<&tasks_api::set_checklist_item_done>("set_checklist_item_done",
                                                   {"taskId", "itemId", "done"}),
      command<&tasks_api::delete_checklist_item>("delete_checklist_item", {"taskId", "itemId"}),
      command<&tasks_api::move_checklist_item>("move_checklist_item",
                                               {"taskId", "itemId", "toIndex"}),
      command<&tasks_api::move_task>("move_task", {"id", "afterId", "beforeId"}),
      command<&tasks_api::set_started_at>("set_task_started_at", {"id", "dateIso"}),
      command<&tasks_api::set_done_at>("set_task_done_at", {"id", "dateIso"}),
      command<&tasks_api::set_project>("set_task_project", {"id", "projectId"}),
      command<&tasks_api::set_priority>("set_task_priority", {"id", "priority"}),
      command<&tasks_api::add_dependency>("add_task_dependency", {"id", "blockerId"}),
      command<&tasks_api::remove_dependency>("remove_task_dependency", {"id", "blockerId"}),
      command<&tasks_api::set_deadline>("set_task_deadline", {"id", "deadlineId"}),
      command<&tasks_api::set_group>("set_task_group", {"id", "groupId"}),
      command<&tasks_api::set_status>("set_task_status", {"id", "statusId"}),
      command<&tasks_api::set_builtin_status>("set_task_builtin_status", {"id", "status"}),
      command<&tasks_api::set_attributes>("set_task_attributes", {"id", "attributes"}),
      command<&tasks_api::delete_>("delete_task", {"id"}),
  };
  // The span takes its length from the array, 21 here, so a new entry needs no count changed.
  return kCommands;
}

}  // namespace tessel::commands::tasks
