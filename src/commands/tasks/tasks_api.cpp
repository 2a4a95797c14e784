/*
 * Runs task operations by making a TaskService over the state's services and calling it once.
 * Times, priorities and built-in statuses arrive as text and are parsed first; a text that fails
 * returns its error before the service is called, so a bad word or date changes no task. Ids and
 * other texts pass through as sent, leaving trimming and lookups to the service. New tasks and
 * checklist items come back as DTOs, and errors as CommandError.
 */
#include "commands/tasks/tasks_api.hpp"

#include <optional>
#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/time/date.hpp"

namespace tessel::tasks_api {
namespace {

using service::tasks::BuiltinStatus;

service::TaskService tasks(const state::AppState& state) {
  return service::TaskService(state.services());
}

// Reads a date argument: the empty text is none, anything else an RFC 3339 time with its offset.
std::expected<std::optional<time::GoTime>, CommandError> read_time(std::string_view date_iso) {
  // This is success with an empty optional, which callers pass on to clear the time. It must come
  // before the parse, since empty text is no RFC 3339 time and would be refused.
  if (date_iso.empty()) return std::nullopt;
  // The local shares the namespace's name, yet time:: still finds the namespace, because lookup
  // before :: ignores variables.
  auto time = time::parse_rfc3339_layout(date_iso);
  if (!time) return std::unexpected(std::move(time).error());
  return *time;
}

// Compares exactly, without trimming or folding case: "done" gives kDone, while "Done" fails all
// three tests and is refused with the word quoted in the message.
std::expected<BuiltinStatus, CommandError> read_builtin_status(std::string_view word) {
  if (word == "todo") return BuiltinStatus::kTodo;
  if (word == "doing") return BuiltinStatus::kDoing;
  if (word == "done") return BuiltinStatus::kDone;
  return std::unexpected(CommandError::refused("unknown task status " + gocompat::quote(word)));
}

}  // namespace

std::expected<TaskDto, CommandError> create(state::AppState& state, std::string project_id,
                                            std::string title, bool start_now) {
  return as_dto<TaskDto>(tasks(state).create(project_id, title, start_now));
}

std::expected<void, CommandError> update_title(state::AppState& state, std::string id,
                                               std::string title) {
  return tasks(state).update_title(id, title);
}

std::expected<ChecklistItemDto, CommandError> add_checklist_item(state::AppState& state,
                                                                 std::string task_id,
                                                                 std::string text) {
  return as_dto<ChecklistItemDto>(tasks(state).add_checklist_item(task_id, text));
}

std::expected<void, CommandError> rename_checklist_item(state::AppState& state, std::string task_id,
                                                        std::string item_id, std::string text) {
  return tasks(state).rename_checklist_item(task_id, item_id, text);
}

std::expected<void, CommandError> set_checklist_item_done(state::AppState& state,
                                                          std::string task_id, std::string item_id,
                                                          bool done) {
  return tasks(state).set_checklist_item_done(task_id, item_id, done);
}

std::expected<void, CommandError> delete_checklist_item(state::AppState& state, std::string task_id,
                                                        std::string item_id) {
  return tasks(state).delete_checklist_item(task_id, item_id);
}

// to_index is not checked here, so negative or too large values reach the service, which does the
// clamping.
std::expected<void, CommandError> move_checklist_item(state::AppState& state, std::string task_id,
                                                      std::string item_id, std::int32_t to_index) {
  return tasks(state).move_checklist_item(task_id, item_id, to_index);
}

// Empty neighbour ids go to the service untouched, since they carry a meaning there.
std::expected<void, CommandError> move_task(state::AppState& state, std::string id,
                                            std::string after_id, std::string before_id) {
  return tasks(state).move_task(id, after_id, before_id);
}

std::expected<void, CommandError> set_started_at(state::AppState& state, std::string id,
                                                 std::string date_iso) {
  auto time = read_time(date_iso);
  if (!time) return std::unexpected(std::move(time).error());
  // One dereference unwraps the expected and leaves an optional time: a value sets the start, an
  // empty one clears it.
  return tasks(state).set_started_at(id, *time);
}

// Takes the same steps as set_started_at; a change in how dates are read belongs in read_time, so
// that both stay alike.
std::expected<void, CommandError> set_done_at(state::AppState& state, std::string id,
                                              std::string date_iso) {
  auto time = read_time(date_iso);
  if (!time) return std::unexpected(std::move(time).error());
  return tasks(state).set_done_at(id, *time);
}

// The service's string passes straight through, so an empty answer is still a success and means no
// group was left.
std::expected<std::string, CommandError> set_project(state::AppState& state, std::string id,
                                                     std::string project_id) {
  return tasks(state).set_project(id, project_id);
}

std::expected<void, CommandError> set_priority(state::AppState& state, std::string id,
                                               std::string priority) {
  // Parsing first turns the word into a TaskPriority, which is what the service is given; an
  // unknown word returns before any task is touched.
  auto parsed = domain::TaskPriority::parse_or_refuse(priority);
  if (!parsed) return std::unexpected(std::move(parsed).error());
  return tasks(state).set_priority(id, *parsed);
}

std::expected<void, CommandError> add_dependency(state::AppState& state, std::string id,
                                                 std::string blocker_id) {
  return tasks(state).add_dependency(id, blocker_id);
}

std::expected<void, CommandError> remove_dependency(state::AppState& state, std::string id,
                                                    std::string blocker_id) {
  return tasks(state).remove_dependency(id, blocker_id);
}

// The empty text is not turned into an optional here, unlike an empty date; the service itself
// takes it as clearing. set_group and set_status work the same way.
std::expected<void, CommandError> set_deadline(state::AppState& state, std::string id,
                                               std::string deadline_id) {
  return tasks(state).set_deadline(id, deadline_id);
}

std::expected<void, CommandError> set_group(state::AppState& state, std::string id,
                                            std::string group_id) {
  return tasks(state).set_group(id, group_id);
}

std::expected<void, CommandError> set_status(state::AppState& state, std::string id,
                                             std::string status_id) {
  return tasks(state).set_status(id, status_id);
}

std::expected<void, CommandError> set_builtin_status(state::AppState& state, std::string id,
                                                     std::string status) {
  auto builtin = read_builtin_status(status);
  if (!builtin) return std::unexpected(std::move(builtin).error());
  return tasks(state).set_builtin_status(id, *builtin);
}

std::expected<std::vector<dto::tasks::HeldTaskDto>, CommandError> list(state::AppState& state) {
  return as_dtos<dto::tasks::HeldTaskDto>(service::TaskService(state.services()).list_all());
}

std::expected<void, CommandError> set_attributes(state::AppState& state, std::string id,
                                                 dto::content::ContentDto attributes) {
  // Moving the optional lets value_or move the map out instead of copying it. With no map sent,
  // the service gets an empty AttributeMap and replaces the old attributes with nothing.
  return service::TaskService(state.services())
      .set_attributes(id, std::move(attributes.map).value_or(domain::AttributeMap()));
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::TaskService(state.services()).delete_(id);
}

}  // namespace tessel::tasks_api
