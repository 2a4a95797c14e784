// The task-group operations behind the group commands: each takes the shared state and the
// command's arguments, calls the group service once and returns the command's answer or the one
// text it rejects with.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::task_groups_api {

using dto::tasks::TaskGroupDto;

// Returns the groups whose project id is exactly `project_id`, by name then id.
[[nodiscard]] std::expected<std::vector<TaskGroupDto>, CommandError> list(state::AppState& state,
                                                                          std::string project_id);
// Creates a group of the project (not looked up) with the trimmed name.
[[nodiscard]] std::expected<TaskGroupDto, CommandError> create(state::AppState& state,
                                                               std::string project_id,
                                                               std::string name);
// Gives the group the trimmed name; an empty name is refused before the group is looked up.
[[nodiscard]] std::expected<void, CommandError> rename(state::AppState& state, std::string id,
                                                       std::string name);

// Returns every project's task groups.
[[nodiscard]] std::expected<std::vector<dto::tasks::TaskGroupDto>, CommandError> list_all(
    state::AppState& state);

// Deletes the task group.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::task_groups_api
