// The custom-status commands: list, create, rename and delete the statuses shared by every
// project (deleting clears it from every task that has it).
#pragma once

#include "command/request.hpp"

namespace tessel::commands::statuses {

void list_statuses(CommandRequest request);
void create_status(CommandRequest request);
void rename_status(CommandRequest request);
void delete_status(CommandRequest request);

}  // namespace tessel::commands::statuses
