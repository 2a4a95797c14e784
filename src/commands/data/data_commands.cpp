/*
 * Declares the seeding and purge commands, neither taking parameters nor marked without_records(),
 * so both count as touching records.
 */
#include "commands/data/data_commands.hpp"

#include <span>

#include "commands/data/data_api.hpp"

namespace tessel::commands::data {

std::span<const CommandDeclaration> commands() {
  static constexpr CommandDeclaration kCommands[] = {
      command<&data_api::seed_demo_data>("seed_demo_data", {}),
      command<&data_api::purge_all_data>("purge_all_data", {}),
  };
  return kCommands;
}

}  // namespace tessel::commands::data
