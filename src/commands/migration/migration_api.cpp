/*
 * Runs the data-folder migration for the commands and translates its events for the page. run
 * wraps the caller's sender in a lambda, which turns each RunEvent into a transfer record before
 * passing it on. run_migration is the same run with an event channel as the sender. The run's
 * result travels back separately from the events, as the return value.
 */
#include "commands/migration/migration_api.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "command/command_error.hpp"
#include "tessel/migration/run.hpp"

namespace tessel::migration_api {
namespace {

using dto::data::MigrationEventDto;
using migration::RunEvent;

// Picks the record by the stage's static type, so the choice is made at compile time for each
// alternative of the variant. Progress numbers pass through unchanged: index 1 of count 4 becomes
// step_index 1 and step_count 4.
MigrationEventDto transfer_record(const RunEvent& event) {
  return std::visit(
      [](const auto& stage) -> MigrationEventDto {
        using Stage = std::decay_t<decltype(stage)>;
        if constexpr (std::is_same_v<Stage, RunEvent::Start>) {
          return MigrationEventDto{MigrationEventDto::Start{}};
        } else if constexpr (std::is_same_v<Stage, RunEvent::BackedUp>) {
          return MigrationEventDto{MigrationEventDto::BackedUp{stage.archive_path}};
        } else if constexpr (std::is_same_v<Stage, RunEvent::Progress>) {
          return MigrationEventDto{MigrationEventDto::Progress{
              dto::data::ProgressDto{.step_index = stage.index,
                                     .step_count = stage.count,
                                     .version = stage.version,
                                     .description = stage.description}}};
        } else if constexpr (std::is_same_v<Stage, RunEvent::Done>) {
          return MigrationEventDto{MigrationEventDto::Done{stage.version}};
        } else if constexpr (std::is_same_v<Stage, RunEvent::RolledBack>) {
          return MigrationEventDto{MigrationEventDto::RolledBack{stage.message}};
        } else if constexpr (std::is_same_v<Stage, RunEvent::Error>) {
          return MigrationEventDto{MigrationEventDto::Error{stage.message}};
        } else {
          // Takes every stage not named above. A new stage that has a message would arrive here as
          // Refused without a compile error, so give it its own branch.
          return MigrationEventDto{MigrationEventDto::Refused{stage.message}};
        }
      },
      event.value);
}

}  // namespace

bool needs_migration(state::AppState& state) {
  return migration::needs_migration(state.migration_environment());
}

std::expected<void, CommandError> run(state::AppState& state, const EventSender& send) {
  // A migration that puts the folder back from its archive may leave that restore cut short: the
  // run looks for its journal before it lets go of the folder.
  return migration::run_migration(state.migration_environment(),
                                  [&send](const RunEvent& event) { send(transfer_record(event)); });
}

std::expected<void, CommandError> run_migration(
    state::AppState& state, EventChannel<dto::data::MigrationEventDto> on_event) {
  // The lambda borrows on_event, which lives until this function returns, so the sender must not
  // be kept beyond the run.
  return run(state, [&on_event](const dto::data::MigrationEventDto& event) {
    static_cast<void>(on_event.send(event));
  });
}

}  // namespace tessel::migration_api
