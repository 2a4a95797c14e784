// The work of the migration commands: whether the data folder must be brought forward to the
// current data version, and the run that does it. A run holds the migration lock throughout, keeps
// the folder in a safety archive in its "_backup" folder, runs the pending steps, records the
// version reached, and puts the folder back from the archive when a step fails; it reports every
// stage as an event, in order, before it returns. A run whose outcome cannot be recorded in the
// settings ends as an error, never as done.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "state/app_state.hpp"
#include "tessel/dto/data.hpp"
#include "tessel/migration/context.hpp"

namespace tessel::migration_api {

// Receives each event of a run as it happens; it reports nothing back.
using EventSender = std::function<void(const dto::data::MigrationEventDto&)>;

// Returns whether the page should run a migration: false only when the settings read and their
// data version is current for the data folder.
[[nodiscard]] bool needs_migration(const state::AppState& state);

// Runs a migration of the state's data folder, sending its events to `send`. Returns the text of
// the error event when the run ends with one; a refusal, a rolled-back run and a finished run
// succeed.
[[nodiscard]] std::expected<void, std::string> run(state::AppState& state, const EventSender& send);

// As run, on the folder and file system of `context` (the settings, clock, ids and lock are the
// state's).
[[nodiscard]] std::expected<void, std::string> run(state::AppState& state,
                                                   const migration::Context& context,
                                                   const EventSender& send);

// Records `version` as "dataVersion" in the settings, or returns the text of the failure.
[[nodiscard]] std::expected<void, std::string> persist(const state::AppState& state,
                                                       std::int64_t version);

// Returns the migration context of the state: the data folder in use and the settings file.
[[nodiscard]] migration::Context context_of(const state::AppState& state);

}  // namespace tessel::migration_api
