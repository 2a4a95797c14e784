// The custom-status operations behind the status commands: each takes the shared state and the
// command's arguments, calls the status service once and returns the command's answer or the one
// text it rejects with.
#pragma once

#include <expected>
#include <string>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::statuses_api {

using dto::tasks::StatusDto;

// Creates a status with the trimmed name; names need not be unique.
[[nodiscard]] std::expected<StatusDto, CommandError> create(state::AppState& state,
                                                            std::string name);
// Gives the status the trimmed name; an empty name is refused before the status is looked up.
[[nodiscard]] std::expected<void, CommandError> rename(state::AppState& state, std::string id,
                                                       std::string name);

// Returns every custom status.
[[nodiscard]] std::expected<std::vector<dto::tasks::StatusDto>, CommandError> list(
    state::AppState& state);

// Deletes the status.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::statuses_api
