// The deadline commands: create, change, mark done, delete and list the dated milestones of
// projects, and find the records whose rich text mentions one.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::deadlines {

void list_deadlines(CommandRequest request);
void list_all_deadlines(CommandRequest request);
void create_deadline(CommandRequest request);
void update_deadline(CommandRequest request);
void set_deadline_done(CommandRequest request);
void delete_deadline(CommandRequest request);
void find_deadline_references(CommandRequest request);

}  // namespace tessel::commands::deadlines
