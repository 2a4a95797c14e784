/*
 * Rejects a call with a text that carries the command's name.
 */
#include "commands/not_built.hpp"

#include <fmt/format.h>

namespace tessel::commands {

void not_built_yet(CommandRequest request) {
  request.reject(fmt::format("{} is not built yet", request.name()));
}

}  // namespace tessel::commands
