/*
 * Turns the calls on meeting notes into MeetingService calls, and their outcomes into transfer
 * records or a CommandError. Each operation builds its own service from the application state, so
 * nothing is kept here between calls. create and update first pass the day's text through date and
 * hand the parsed value on to the service.
 */
#include "commands/meetings/meetings_api.hpp"

#include <fmt/format.h>

#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/service/meetings.hpp"
#include "tessel/time/date.hpp"

namespace tessel::meetings_api {
namespace {

service::MeetingService meetings(const state::AppState& state) {
  return service::MeetingService(state.services());
}

}  // namespace

std::expected<time::GoTime, CommandError> date(std::string_view text) {
  auto day = time::parse_date(text);
  if (!day) {
    return std::unexpected(CommandError::refused(
        fmt::format("invalid date {} (expected YYYY-MM-DD)", gocompat::quote(text)),
        std::move(day).error()));
  }
  return *day;
}

std::expected<std::vector<MeetingNoteDto>, CommandError> list(const state::AppState& state,
                                                              std::string project_id) {
  return as_dtos<MeetingNoteDto>(meetings(state).list_by_project(project_id));
}

std::expected<MeetingNoteDto, CommandError> get(const state::AppState& state, std::string id) {
  return as_dto<MeetingNoteDto>(meetings(state).get_by_id(id));
}

std::expected<MeetingNoteDto, CommandError> create(const state::AppState& state,
                                                   std::string project_id, std::string title,
                                                   std::string date_iso) {
  auto day = date(date_iso);
  // Returning here keeps a bad day from the service, and *day below may only be read once a value
  // is known to be there.
  if (!day) return std::unexpected(std::move(day).error());
  return as_dto<MeetingNoteDto>(meetings(state).create(project_id, title, *day));
}

std::expected<void, CommandError> update(const state::AppState& state, std::string id,
                                         std::string title, std::string date_iso) {
  auto day = date(date_iso);
  // As in create, a day that does not parse ends the call before the note is touched.
  if (!day) return std::unexpected(std::move(day).error());
  // There is no record to build, so the service's outcome is returned directly and converts to the
  // command's own outcome type.
  return meetings(state).update(id, title, *day);
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::MeetingService(state.services()).delete_(id);
}

}  // namespace tessel::meetings_api
