// The meeting-note commands: list, read, create, change and delete the notes of a project's
// meetings.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::meetings {

void list_meetings(CommandRequest request);
void get_meeting(CommandRequest request);
void create_meeting(CommandRequest request);
void update_meeting(CommandRequest request);
void delete_meeting(CommandRequest request);

}  // namespace tessel::commands::meetings
