// The reminder operations behind the reminder commands: each takes the shared state and the
// command's arguments, reads the trigger time before any reminder is read, calls the reminder
// service and returns the command's answer or the one text it rejects with.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::reminders_api {

using dto::tasks::ReminderDto;

// Creates a reminder, not dismissed; each of the four references is none when it is the empty
// text and is stored as sent otherwise (nothing is looked up).
[[nodiscard]] std::expected<ReminderDto, CommandError> create(
    state::AppState& state, std::string project_id, std::string node_id, std::string context_id,
    std::string context_type, std::string message, std::string trigger_at_iso);
// Replaces the message and the trigger time and answers the reminder read back after the change.
[[nodiscard]] std::expected<ReminderDto, CommandError> update(state::AppState& state,
                                                              std::string id, std::string message,
                                                              std::string trigger_at_iso);
[[nodiscard]] std::expected<ReminderDto, CommandError> get(state::AppState& state, std::string id);
// Returns every readable reminder, dismissed ones included, earliest trigger first.
[[nodiscard]] std::expected<std::vector<ReminderDto>, CommandError> list_all(
    state::AppState& state);

// Marks the reminder dismissed.
[[nodiscard]] std::expected<void, CommandError> dismiss(state::AppState& state, std::string id);

// Marks the reminder not dismissed.
[[nodiscard]] std::expected<void, CommandError> undismiss(state::AppState& state, std::string id);

// Deletes the reminder.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::reminders_api
