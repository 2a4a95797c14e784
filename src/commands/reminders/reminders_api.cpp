/*
 * Carries out the reminder operations by building a reminder service from the state for each call.
 * Results that hold reminders are turned into DTOs, and errors go back to the caller. Create and
 * update parse the trigger time before they touch the service, so a time that does not parse
 * changes nothing.
 */
#include "commands/reminders/reminders_api.hpp"

#include <optional>
#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/service/reminders.hpp"
#include "tessel/time/date.hpp"

namespace tessel::reminders_api {
namespace {

service::ReminderService reminders(const state::AppState& state) {
  return service::ReminderService(state.services());
}

std::expected<time::GoTime, CommandError> read_trigger(std::string_view text) {
  auto time = time::parse_rfc3339_layout(text);
  if (!time) return std::unexpected(std::move(time).error());
  return *time;
}

// Turns only the empty text into none; a text of blanks still counts as a set reference.
std::optional<std::string> unless_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::expected<ReminderDto, CommandError> create(state::AppState& state, std::string project_id,
                                                std::string node_id, std::string context_id,
                                                std::string context_type, std::string message,
                                                std::string trigger_at_iso) {
  auto trigger_at = read_trigger(trigger_at_iso);
  if (!trigger_at) return std::unexpected(std::move(trigger_at).error());
  // Each reference is converted on its own: a `project_id` of "p1" with three empty texts gives a
  // target with only its project set.
  service::ReminderTarget target{.project_id = unless_empty(std::move(project_id)),
                                 .node_id = unless_empty(std::move(node_id)),
                                 .context_id = unless_empty(std::move(context_id)),
                                 .context_type = unless_empty(std::move(context_type))};
  return as_dto<ReminderDto>(reminders(state).create(std::move(target), message, *trigger_at));
}

std::expected<ReminderDto, CommandError> update(state::AppState& state, std::string id,
                                                std::string message, std::string trigger_at_iso) {
  auto trigger_at = read_trigger(trigger_at_iso);
  if (!trigger_at) return std::unexpected(std::move(trigger_at).error());
  // Only success or failure is taken from this result; the answer comes from the read below. `id`
  // is passed without a move because that read still needs it.
  if (auto updated = reminders(state).update(id, message, *trigger_at); !updated) {
    return std::unexpected(std::move(updated).error());
  }
  // If this read fails, the command is rejected although the new message and time are already
  // stored.
  return get(state, std::move(id));
}

std::expected<ReminderDto, CommandError> get(state::AppState& state, std::string id) {
  return as_dto<ReminderDto>(reminders(state).get_by_id(id));
}

std::expected<std::vector<ReminderDto>, CommandError> list_all(state::AppState& state) {
  return as_dtos<ReminderDto>(reminders(state).list_all());
}

std::expected<void, CommandError> dismiss(state::AppState& state, std::string id) {
  return service::ReminderService(state.services()).dismiss(id);
}

std::expected<void, CommandError> undismiss(state::AppState& state, std::string id) {
  return service::ReminderService(state.services()).undismiss(id);
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::ReminderService(state.services()).delete_(id);
}

}  // namespace tessel::reminders_api
