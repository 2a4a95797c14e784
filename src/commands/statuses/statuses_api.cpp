#include "commands/statuses/statuses_api.hpp"

#include "command/api_outcome.hpp"
#include "tessel/service/statuses.hpp"

namespace tessel::statuses_api {
namespace {

service::StatusService statuses(const state::AppState& state) {
  return service::StatusService(state.services());
}

}  // namespace

std::expected<StatusDto, std::string> create(state::AppState& state, std::string name) {
  return as_dto<StatusDto>(statuses(state).create(name));
}

std::expected<void, std::string> rename(state::AppState& state, std::string id, std::string name) {
  return or_message(statuses(state).rename(id, name));
}

std::expected<std::vector<dto::tasks::StatusDto>, std::string> list(state::AppState& state) {
  return as_dtos<dto::tasks::StatusDto>(service::StatusService(state.services()).list());
}

std::expected<void, std::string> delete_(state::AppState& state, std::string id) {
  return or_message(service::StatusService(state.services()).delete_(id));
}

}  // namespace tessel::statuses_api
