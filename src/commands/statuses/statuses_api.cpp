/*
 * Runs the custom-status operations on a StatusService made for the call, turning returned
 * statuses into StatusDto and failures into CommandError.
 */
#include "commands/statuses/statuses_api.hpp"

#include "command/api_outcome.hpp"
#include "tessel/service/statuses.hpp"

namespace tessel::statuses_api {
namespace {

// Returns by value; the temporary lives to the end of the calling expression, long enough for one
// service call.
service::StatusService statuses(const state::AppState& state) {
  return service::StatusService(state.services());
}

}  // namespace

std::expected<StatusDto, CommandError> create(state::AppState& state, std::string name) {
  return as_dto<StatusDto>(statuses(state).create(name));
}

// There is no value to convert, so the service's outcome is returned directly, with its error as
// the signature's CommandError.
std::expected<void, CommandError> rename(state::AppState& state, std::string id, std::string name) {
  return statuses(state).rename(id, name);
}

std::expected<std::vector<dto::tasks::StatusDto>, CommandError> list(state::AppState& state) {
  return as_dtos<dto::tasks::StatusDto>(service::StatusService(state.services()).list());
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::StatusService(state.services()).delete_(id);
}

}  // namespace tessel::statuses_api
