/*
 * Builds one description per table entry by calling that entry's own describe, which receives the
 * entry itself and the collection shared by all the calls.
 */
#include "command_registry/descriptions.hpp"

#include "command_registry/table.hpp"

namespace tessel::command_registry {

std::vector<CommandDescription> describe_commands(dto::TypeCollection& types) {
  std::vector<CommandDescription> descriptions;
  descriptions.reserve(command_table().size());
  for (const CommandEntry& command : command_table()) {
    descriptions.push_back(command.describe(command, types));
  }
  return descriptions;
}

}  // namespace tessel::command_registry
