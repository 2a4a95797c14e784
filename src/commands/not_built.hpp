// The body of every command whose work is not part of the program yet: it rejects the call with
// "{name} is not built yet", so the page can tell such a command from an unknown one.
#pragma once

#include "command/request.hpp"

namespace tessel::commands {

void not_built_yet(CommandRequest request);

}  // namespace tessel::commands
