// The work of the migration commands over the application state: whether the data folder must be
// brought forward, and the run, with its events turned into the page's transfer records.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "command/event_channel.hpp"
#include "tessel/dto/data.hpp"

namespace tessel::migration_api {

// Receives each event of a run as it happens; it reports nothing back.
using EventSender = std::function<void(const dto::data::MigrationEventDto&)>;

// Returns whether the page should run a migration (see migration::needs_migration).
[[nodiscard]] bool needs_migration(state::AppState& state);

// Runs a migration of the state's data folder, sending its events to `send`. Returns the text of
// the error event when the run ends with one; a refusal, a rolled-back run and a finished run
// succeed.
[[nodiscard]] std::expected<void, CommandError> run(state::AppState& state,
                                                    const EventSender& send);

// Runs a migration as run() does, every event going over `on_event` so that each reaches the call
// that asked for it; a send that fails because the page is gone leaves the run to finish.
[[nodiscard]] std::expected<void, CommandError> run_migration(
    state::AppState& state, EventChannel<dto::data::MigrationEventDto> on_event);

}  // namespace tessel::migration_api
