// The whole-workspace data commands: seed the demonstration projects, purge every project and
// task.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::data {

void seed_demo_data(CommandRequest request);
void purge_all_data(CommandRequest request);

}  // namespace tessel::commands::data
