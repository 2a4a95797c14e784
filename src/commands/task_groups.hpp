// The task-group commands: list a project's groups or all of them, create, rename and delete a
// group (deleting clears it from every task filed in it).
#pragma once

#include "command/request.hpp"

namespace tessel::commands::task_groups {

void list_task_groups(CommandRequest request);
void list_all_task_groups(CommandRequest request);
void create_task_group(CommandRequest request);
void rename_task_group(CommandRequest request);
void delete_task_group(CommandRequest request);

}  // namespace tessel::commands::task_groups
