/*
 * Hands each standup request to run_with_arguments, with the argument names to read and the
 * operation that receives their values.
 */
#include "commands/standups.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/run_with_arguments.hpp"
#include "standups_api.hpp"
#include "tessel/service/standups.hpp"

namespace tessel::commands::standups {

using std::string;

void list_standups(CommandRequest request) {
  run_with_arguments<string>(request, {"projectId"}, standups_api::list);
}

// Both arguments are strings, so swapping the two names would still compile and pass the day as
// the project id.
void get_standup_day(CommandRequest request) {
  run_with_arguments<string, string>(request, {"projectId", "day"}, standups_api::day_entry);
}

void create_standup(CommandRequest request) {
  run_with_arguments<string, string>(request, {"projectId", "day"}, standups_api::create);
}

// Calls the service directly and puts its outcome through or_message; the other three commands go
// through standups_api.
void delete_standup(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(service::StandupService(state.services()).delete_(id));
  });
}

}  // namespace tessel::commands::standups
