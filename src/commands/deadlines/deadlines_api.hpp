// The deadline operations behind the deadline commands: each takes the shared state and the
// command's arguments, calls the deadline service once and returns the command's answer or the
// one text it rejects with. A date is an RFC 3339 time, kept with its offset, or a calendar day,
// taken as midnight UTC.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::deadlines_api {

using dto::tasks::DeadlineDto;
using dto::tasks::ReferenceDto;

// Creates a deadline of the project, not done; the date is read before anything is written.
[[nodiscard]] std::expected<DeadlineDto, CommandError> create(state::AppState& state,
                                                              std::string project_id,
                                                              std::string name,
                                                              std::string date_iso,
                                                              std::string description);
// Replaces the name, date and description, keeping the project, the flag and the creation time;
// an unknown id is refused before the date is read.
[[nodiscard]] std::expected<DeadlineDto, CommandError> update(state::AppState& state,
                                                              std::string id, std::string name,
                                                              std::string date_iso,
                                                              std::string description);
[[nodiscard]] std::expected<DeadlineDto, CommandError> set_done(state::AppState& state,
                                                                std::string id, bool done);
// Returns the project's deadlines, earliest first.
[[nodiscard]] std::expected<std::vector<DeadlineDto>, CommandError> list_by_project(
    state::AppState& state, std::string project_id);

// Returns the wiki pages, meeting notes and topics whose content nodes mention the deadline `id`
// (not looked up), one entry per record: project by project in the project order, within a project
// the wiki pages, then the meeting notes, then the topics, each in its listing order. A kind of
// record that cannot be listed for a project, or a record that cannot be read, is passed over; a
// null entry in a record's nodes fails the whole search.
[[nodiscard]] std::expected<std::vector<ReferenceDto>, CommandError> find_references(
    state::AppState& state, std::string id);

// Returns every project's deadlines.
[[nodiscard]] std::expected<std::vector<dto::tasks::DeadlineDto>, CommandError> list_all(
    state::AppState& state);

// Deletes the deadline.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::deadlines_api
