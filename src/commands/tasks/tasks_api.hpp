// The task operations behind the task commands: each takes the shared state and the command's
// arguments, reads the words and dates sent as text before any task is read, calls the task
// service once and returns the command's answer or the one text it rejects with.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/content_inputs.hpp"
#include "tessel/dto/tasks.hpp"

namespace tessel::tasks_api {

using dto::tasks::ChecklistItemDto;
using dto::tasks::TaskDto;

// Creates a task of the project (not looked up) with the trimmed title, started now when asked.
[[nodiscard]] std::expected<TaskDto, CommandError> create(state::AppState& state,
                                                          std::string project_id, std::string title,
                                                          bool start_now);
[[nodiscard]] std::expected<void, CommandError> update_title(state::AppState& state, std::string id,
                                                             std::string title);

// Appends an item with the trimmed text; answers it as stored.
[[nodiscard]] std::expected<ChecklistItemDto, CommandError> add_checklist_item(
    state::AppState& state, std::string task_id, std::string text);
[[nodiscard]] std::expected<void, CommandError> rename_checklist_item(state::AppState& state,
                                                                      std::string task_id,
                                                                      std::string item_id,
                                                                      std::string text);
[[nodiscard]] std::expected<void, CommandError> set_checklist_item_done(state::AppState& state,
                                                                        std::string task_id,
                                                                        std::string item_id,
                                                                        bool done);
[[nodiscard]] std::expected<void, CommandError> delete_checklist_item(state::AppState& state,
                                                                      std::string task_id,
                                                                      std::string item_id);
// Moves the item to `to_index` of the list without it, clamped to its ends.
[[nodiscard]] std::expected<void, CommandError> move_checklist_item(state::AppState& state,
                                                                    std::string task_id,
                                                                    std::string item_id,
                                                                    std::int32_t to_index);

// Places the task between its neighbours; an empty id means no neighbour on that side.
[[nodiscard]] std::expected<void, CommandError> move_task(state::AppState& state, std::string id,
                                                          std::string after_id,
                                                          std::string before_id);

// Set the start or end time from an RFC 3339 text (its offset kept), or clear it with the empty
// text. A text that does not read is refused with the time reader's message.
[[nodiscard]] std::expected<void, CommandError> set_started_at(state::AppState& state,
                                                               std::string id,
                                                               std::string date_iso);
[[nodiscard]] std::expected<void, CommandError> set_done_at(state::AppState& state, std::string id,
                                                            std::string date_iso);

// Moves the task to the project (the empty text: none); answers the name of a group the task left
// because it belongs to another project, else the empty text.
[[nodiscard]] std::expected<std::string, CommandError> set_project(state::AppState& state,
                                                                   std::string id,
                                                                   std::string project_id);
// Sets one of the five priority words, matched exactly; another is refused with
// "unknown priority {quoted word}".
[[nodiscard]] std::expected<void, CommandError> set_priority(state::AppState& state, std::string id,
                                                             std::string priority);
[[nodiscard]] std::expected<void, CommandError> add_dependency(state::AppState& state,
                                                               std::string id,
                                                               std::string blocker_id);
[[nodiscard]] std::expected<void, CommandError> remove_dependency(state::AppState& state,
                                                                  std::string id,
                                                                  std::string blocker_id);
// Ties the task to a deadline, group or custom status; the empty text clears it.
[[nodiscard]] std::expected<void, CommandError> set_deadline(state::AppState& state, std::string id,
                                                             std::string deadline_id);
[[nodiscard]] std::expected<void, CommandError> set_group(state::AppState& state, std::string id,
                                                          std::string group_id);
[[nodiscard]] std::expected<void, CommandError> set_status(state::AppState& state, std::string id,
                                                           std::string status_id);
// Gives the task the built-in status "todo", "doing" or "done", matched exactly; another word is
// refused with "unknown task status {quoted word}".
[[nodiscard]] std::expected<void, CommandError> set_builtin_status(state::AppState& state,
                                                                   std::string id,
                                                                   std::string status);

// Returns every task of every project.
[[nodiscard]] std::expected<std::vector<dto::tasks::HeldTaskDto>, CommandError> list(
    state::AppState& state);

// Replaces the task's attributes; none sent clears them.
[[nodiscard]] std::expected<void, CommandError> set_attributes(state::AppState& state,
                                                               std::string id,
                                                               dto::content::ContentDto attributes);

// Deletes the task.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::tasks_api
