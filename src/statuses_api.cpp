/*
 * Creates and renames statuses through a status service built afresh for each call over the
 * state's services, and turns its result into a DTO or an error text.
 */
#include "statuses_api.hpp"

#include "api_outcome.hpp"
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

}  // namespace tessel::statuses_api
