// The standup operations behind the standup commands: each takes the shared state and the
// command's arguments, reads the day text before anything else, calls the standup service and
// returns the command's answer or the one text it rejects with.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::standups_api {

using dto::tasks::StandupDto;

// Returns the project's standups, latest day first, without their content nodes.
[[nodiscard]] std::expected<std::vector<StandupDto>, CommandError> list(state::AppState& state,
                                                                        std::string project_id);
// Returns the project's standup of `day` with its content nodes, or none when it has none.
[[nodiscard]] std::expected<std::optional<StandupDto>, CommandError> day_entry(
    state::AppState& state, std::string project_id, std::string day);
// Creates the project's standup of `day`, a day from 1000-01-01 up to today.
[[nodiscard]] std::expected<StandupDto, CommandError> create(state::AppState& state,
                                                             std::string project_id,
                                                             std::string day);

// Deletes the standup.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::standups_api
