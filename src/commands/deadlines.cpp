/*
 * Connects each deadline request to its operation through run_with_arguments, which gets the
 * parameter types, their keys and the function to call. Types, keys and function parameters pair
 * up by position. Listing all deadlines and deleting one go straight to a DeadlineService; the
 * other handlers go through deadlines_api.
 */
#include "commands/deadlines.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/run_with_arguments.hpp"
#include "deadlines_api.hpp"
#include "tessel/service/deadlines.hpp"

namespace tessel::commands::deadlines {
namespace {

using std::string;

// Builds a new service for each call, so no handler keeps one between requests.
service::DeadlineService deadline_service(const state::AppState& state) {
  return service::DeadlineService(state.services());
}

}  // namespace

void list_deadlines(CommandRequest request) {
  run_with_arguments<string>(request, {"projectId"}, deadlines_api::list_by_project);
}

void list_all_deadlines(CommandRequest request) {
  run_with_arguments<>(request, {}, [](state::AppState& state) {
    return as_dtos<dto::tasks::DeadlineDto>(deadline_service(state).list_all());
  });
}

void create_deadline(CommandRequest request) {
  // All four values are strings, so the compiler would not notice two swapped keys: the name would
  // simply arrive as the date.
  run_with_arguments<string, string, string, string>(
      request, {"projectId", "name", "dateIso", "description"}, deadlines_api::create);
}

void update_deadline(CommandRequest request) {
  run_with_arguments<string, string, string, string>(
      request, {"id", "name", "dateIso", "description"}, deadlines_api::update);
}

void set_deadline_done(CommandRequest request) {
  run_with_arguments<string, bool>(request, {"id", "done"}, deadlines_api::set_done);
}

void delete_deadline(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(deadline_service(state).delete_(id));
  });
}

void find_deadline_references(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, deadlines_api::find_references);
}

}  // namespace tessel::commands::deadlines
