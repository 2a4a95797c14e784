/*
 * Binds the migration command names to migration_api, choosing run_migration, which takes an event
 * channel, rather than run, which takes a sender.
 */
#include "commands/migration/migration_commands.hpp"

#include <span>

#include "commands/migration/migration_api.hpp"

namespace tessel::commands::migration {

std::span<const CommandDeclaration> commands() {
  // Static storage keeps the entries alive behind the returned span. "onEvent" is the name under
  // which the page passes the channel.
  static constexpr CommandDeclaration kCommands[] = {
      command<&migration_api::needs_migration>("needs_migration", {}),
      command<&migration_api::run_migration>("run_migration", {"onEvent"})
          .without_records()
          .documented(" Runs the data-migration steps. Every migration event goes over the "
                      "on_event channel, so\n"
                      " that each reaches the call that asked for it; a send that fails because "
                      "the page is gone\n"
                      " leaves the run to finish."),
  };
  return kCommands;
}

}  // namespace tessel::commands::migration
