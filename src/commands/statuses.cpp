/*
 * Connects status requests to their work by naming the arguments to read and the function that
 * gets them. Create and rename go to statuses_api, while list and delete call a StatusService and
 * convert its outcome here.
 */
#include "commands/statuses.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/run_with_arguments.hpp"
#include "statuses_api.hpp"
#include "tessel/service/statuses.hpp"

namespace tessel::commands::statuses {
namespace {

using std::string;

service::StatusService status_service(const state::AppState& state) {
  return service::StatusService(state.services());
}

}  // namespace

// Reads no arguments, hence the empty type and name lists; the callback gets the state alone.
void list_statuses(CommandRequest request) {
  run_with_arguments<>(request, {}, [](state::AppState& state) {
    return as_dtos<dto::tasks::StatusDto>(status_service(state).list());
  });
}

void create_status(CommandRequest request) {
  run_with_arguments<string>(request, {"name"}, statuses_api::create);
}

// The id comes first to match rename(state, id, name); a swap of the two strings would compile.
void rename_status(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "name"}, statuses_api::rename);
}

void delete_status(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(status_service(state).delete_(id));
  });
}

}  // namespace tessel::commands::statuses
