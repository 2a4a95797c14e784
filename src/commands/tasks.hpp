// The task commands: list, create, retitle, order and delete tasks, file them (project, group,
// deadline, status, priority, attributes), set their progress and blockers, and edit their
// checklists.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::tasks {

void list_tasks(CommandRequest request);
void create_task(CommandRequest request);
void update_task_title(CommandRequest request);
void add_checklist_item(CommandRequest request);
void rename_checklist_item(CommandRequest request);
void set_checklist_item_done(CommandRequest request);
void delete_checklist_item(CommandRequest request);
void move_checklist_item(CommandRequest request);
void move_task(CommandRequest request);
void set_task_started_at(CommandRequest request);
void set_task_done_at(CommandRequest request);
void set_task_project(CommandRequest request);
void set_task_priority(CommandRequest request);
void add_task_dependency(CommandRequest request);
void remove_task_dependency(CommandRequest request);
void set_task_deadline(CommandRequest request);
void set_task_group(CommandRequest request);
void set_task_status(CommandRequest request);
void set_task_builtin_status(CommandRequest request);
void set_task_attributes(CommandRequest request);
void delete_task(CommandRequest request);

}  // namespace tessel::commands::tasks
