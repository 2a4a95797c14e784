// The deadline operations behind the deadline commands: each takes the shared state and the
// command's arguments, calls the deadline service once and returns the command's answer or the
// one text it rejects with. A date is an RFC 3339 time, kept with its offset, or a calendar day,
// taken as midnight UTC.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "state/app_state.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::deadlines_api {

using dto::tasks::DeadlineDto;

// Creates a deadline of the project, not done; the date is read before anything is written.
[[nodiscard]] std::expected<DeadlineDto, std::string> create(state::AppState& state,
                                                             std::string project_id,
                                                             std::string name, std::string date_iso,
                                                             std::string description);
// Replaces the name, date and description, keeping the project, the flag and the creation time;
// an unknown id is refused before the date is read.
[[nodiscard]] std::expected<DeadlineDto, std::string> update(state::AppState& state, std::string id,
                                                             std::string name, std::string date_iso,
                                                             std::string description);
[[nodiscard]] std::expected<DeadlineDto, std::string> set_done(state::AppState& state,
                                                               std::string id, bool done);
// Returns the project's deadlines, earliest first.
[[nodiscard]] std::expected<std::vector<DeadlineDto>, std::string> list_by_project(
    state::AppState& state, std::string project_id);

}  // namespace tessel::deadlines_api
