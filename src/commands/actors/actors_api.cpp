/*
 * Carries out the actor operations by calling ActorService and converting what it returns. Each
 * call builds a service from the state's services and keeps nothing afterwards. Records become
 * ActorDto through as_dto or as_dtos, while update and delete_ return the service's outcome
 * without a record.
 */
#include "commands/actors/actors_api.hpp"

#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/service/actors.hpp"

namespace tessel::actors_api {
namespace {

service::ActorService actors(const state::AppState& state) {
  return service::ActorService(state.services());
}

}  // namespace

std::expected<std::vector<ActorDto>, CommandError> list(const state::AppState& state,
                                                        std::string project_id) {
  return as_dtos<ActorDto>(actors(state).list_by_project(project_id));
}

std::expected<ActorDto, CommandError> get(const state::AppState& state, std::string id) {
  return as_dto<ActorDto>(actors(state).get_by_id(id));
}

std::expected<ActorDto, CommandError> create(const state::AppState& state, std::string project_id,
                                             std::string name, std::string last_name) {
  return as_dto<ActorDto>(actors(state).create(project_id, name, last_name));
}

std::expected<void, CommandError> update(const state::AppState& state, std::string id,
                                         std::string name, std::string last_name,
                                         dto::content::ContentDto attributes) {
  // Only the map inside the transfer object is handed on, and it is moved because attributes
  // belongs to this call.
  return actors(state).update(id, name, last_name, std::move(attributes.map));
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  // The service is built here from the mutable state; going through actors() would pass the state
  // as const.
  return service::ActorService(state.services()).delete_(id);
}

}  // namespace tessel::actors_api
