/*
 * Answers the reminder commands by passing each request to run_with_arguments together with its
 * keys and the work to run. Create, update, get and list hand over a reminders_api function, while
 * dismiss, undismiss and delete call the reminder service directly and convert its outcome with
 * or_message.
 */
#include "commands/reminders.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/run_with_arguments.hpp"
#include "reminders_api.hpp"
#include "tessel/service/reminders.hpp"

namespace tessel::commands::reminders {
namespace {

using std::string;

service::ReminderService reminder_service(const state::AppState& state) {
  return service::ReminderService(state.services());
}

}  // namespace

void create_reminder(CommandRequest request) {
  // Types and keys pair by position, and all six are strings, so only the key order keeps a nodeId
  // out of `project_id`. Leaving a key out would still compile, because the array fills the gap
  // with an empty key.
  run_with_arguments<string, string, string, string, string, string>(
      request, {"projectId", "nodeId", "contextId", "contextType", "message", "triggerAtIso"},
      reminders_api::create);
}

void update_reminder(CommandRequest request) {
  run_with_arguments<string, string, string>(request, {"id", "message", "triggerAtIso"},
                                             reminders_api::update);
}

void get_reminder(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, reminders_api::get);
}

void list_reminders(CommandRequest request) {
  run_with_arguments<>(request, {}, reminders_api::list_all);
}

void dismiss_reminder(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(reminder_service(state).dismiss(id));
  });
}

void undismiss_reminder(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(reminder_service(state).undismiss(id));
  });
}

void delete_reminder(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(reminder_service(state).delete_(id));
  });
}

}  // namespace tessel::commands::reminders
