// The work of the migration commands over the application state: whether the data folder must be
// brought forward, and the run, with its events turned into the page's transfer records.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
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

}  // namespace tessel::migration_api
