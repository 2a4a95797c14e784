// The actor commands: list, read, create, change and delete the people of a project.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::actors {

void list_actors(CommandRequest request);
void get_actor(CommandRequest request);
void create_actor(CommandRequest request);
void update_actor(CommandRequest request);
void delete_actor(CommandRequest request);

}  // namespace tessel::commands::actors
