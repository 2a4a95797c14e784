// The meeting-note operations behind the meeting commands, over MeetingService, and the rule by
// which the meeting's day sent as "YYYY-MM-DD" becomes that day's midnight in UTC. The day is
// checked before anything else, so a bad day is reported even when the title is empty too.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/time/time.hpp"

namespace tessel::meetings_api {

using dto::content::MeetingNoteDto;

// Returns 00:00:00 UTC of the day `text` spells as YYYY-MM-DD, or
// "invalid date {quoted text} (expected YYYY-MM-DD): {parser's text}".
[[nodiscard]] std::expected<time::GoTime, CommandError> date(std::string_view text);

// Returns the project's notes, latest day first, without their content nodes.
[[nodiscard]] std::expected<std::vector<MeetingNoteDto>, CommandError> list(
    const state::AppState& state, std::string project_id);

// Returns the note with the id, with its content nodes.
[[nodiscard]] std::expected<MeetingNoteDto, CommandError> get(const state::AppState& state,
                                                              std::string id);

// Creates a note of `project_id` (not looked up) with the trimmed title on the day given.
[[nodiscard]] std::expected<MeetingNoteDto, CommandError> create(const state::AppState& state,
                                                                 std::string project_id,
                                                                 std::string title,
                                                                 std::string date_iso);

// Sets the note's trimmed title and its day; its content nodes stay.
[[nodiscard]] std::expected<void, CommandError> update(const state::AppState& state, std::string id,
                                                       std::string title, std::string date_iso);

// Deletes the meeting note.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::meetings_api
