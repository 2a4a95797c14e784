/*
 * Carries out group operations through a TaskGroupService created per call from the state's
 * services. Returned groups become TaskGroupDto values; rename and delete carry no value, so their
 * outcome skips the DTO step.
 */
#include "commands/task_groups/task_groups_api.hpp"

#include "command/api_outcome.hpp"
#include "tessel/service/task_groups.hpp"

namespace tessel::task_groups_api {
namespace {

service::TaskGroupService groups(const state::AppState& state) {
  return service::TaskGroupService(state.services());
}

}  // namespace

// The project id goes to the service as sent, with no check here that the project exists.
std::expected<std::vector<TaskGroupDto>, CommandError> list(state::AppState& state,
                                                            std::string project_id) {
  return as_dtos<TaskGroupDto>(groups(state).list(project_id));
}

// The name is passed on as sent, so the trimming its declaration promises is the service's part.
std::expected<TaskGroupDto, CommandError> create(state::AppState& state, std::string project_id,
                                                 std::string name) {
  return as_dto<TaskGroupDto>(groups(state).create(project_id, name));
}

std::expected<void, CommandError> rename(state::AppState& state, std::string id, std::string name) {
  return groups(state).rename(id, name);
}

std::expected<std::vector<dto::tasks::TaskGroupDto>, CommandError> list_all(
    state::AppState& state) {
  return as_dtos<dto::tasks::TaskGroupDto>(service::TaskGroupService(state.services()).list_all());
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::TaskGroupService(state.services()).delete_(id);
}

}  // namespace tessel::task_groups_api
