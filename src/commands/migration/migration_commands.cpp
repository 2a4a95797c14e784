#include "commands/migration/migration_commands.hpp"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "command/command_error.hpp"
#include "command/event_channel.hpp"
#include "commands/migration/migration_api.hpp"

namespace tessel::commands::migration {
namespace {

std::expected<void, CommandError> run_migration(
    state::AppState& state, EventChannel<dto::data::MigrationEventDto> on_event) {
  return migration_api::run(state, [&on_event](const dto::data::MigrationEventDto& event) {
    static_cast<void>(on_event.send(event));
  });
}

}  // namespace

std::span<const CommandDeclaration> commands() {
  static constexpr CommandDeclaration kCommands[] = {
      command<&migration_api::needs_migration>("needs_migration", {}),
      command<&run_migration>("run_migration", {"onEvent"})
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
