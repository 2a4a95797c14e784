// The whole-workspace data commands: purge every project and task.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::data {

void purge_all_data(CommandRequest request);

}  // namespace tessel::commands::data
