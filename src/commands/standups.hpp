// The standup commands: list a project's standups, look up the standup of one day, write the
// standup of a day that has come, and delete a standup.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::standups {

void list_standups(CommandRequest request);
void get_standup_day(CommandRequest request);
void create_standup(CommandRequest request);
void delete_standup(CommandRequest request);

}  // namespace tessel::commands::standups
