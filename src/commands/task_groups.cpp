/*
 * Maps task-group requests to operations. Listing one project's groups, creating and renaming are
 * passed on to task_groups_api; listing all groups and deleting use the group service directly, so
 * those two convert its outcome themselves.
 */
#include "commands/task_groups.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/run_with_arguments.hpp"
#include "task_groups_api.hpp"
#include "tessel/service/task_groups.hpp"

namespace tessel::commands::task_groups {
namespace {

using std::string;

service::TaskGroupService group_service(const state::AppState& state) {
  return service::TaskGroupService(state.services());
}

}  // namespace

void list_task_groups(CommandRequest request) {
  run_with_arguments<string>(request, {"projectId"}, task_groups_api::list);
}

// With no project to filter by, it reads no arguments and asks the service for all groups.
void list_all_task_groups(CommandRequest request) {
  run_with_arguments<>(request, {}, [](state::AppState& state) {
    return as_dtos<dto::tasks::TaskGroupDto>(group_service(state).list_all());
  });
}

// projectId precedes name as in create's parameters; the compiler cannot catch a swap of two
// strings.
void create_task_group(CommandRequest request) {
  run_with_arguments<string, string>(request, {"projectId", "name"}, task_groups_api::create);
}

void rename_task_group(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "name"}, task_groups_api::rename);
}

void delete_task_group(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(group_service(state).delete_(id));
  });
}

}  // namespace tessel::commands::task_groups
