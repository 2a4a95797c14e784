/*
 * Adapts thread and message requests to the operations behind them: each handler gives the
 * argument types and names, and call_api runs the operation on the request.
 */
#include "commands/threads.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/call_api.hpp"
#include "tessel/service/threads.hpp"
#include "threads_api.hpp"

namespace tessel::commands::threads {

using std::string;

void list_threads(CommandRequest request) {
  call_api<string>(request, {"topicId"}, threads_api::list);
}

void create_thread(CommandRequest request) {
  call_api<string, string>(request, {"topicId", "name"}, threads_api::create);
}

void rename_thread(CommandRequest request) {
  call_api<string, string>(request, {"id", "name"}, threads_api::rename);
}

void delete_thread(CommandRequest request) {
  // Goes straight to a ThreadService, so its result passes through or_message before call_api gets
  // it.
  call_api<string>(request, {"id"}, [](state::AppState& state, string id) {
    return or_message(service::ThreadService(state.services()).delete_(id));
  });
}

void list_messages(CommandRequest request) {
  call_api<string>(request, {"threadId"}, threads_api::list_messages);
}

void add_message(CommandRequest request) {
  // All three arguments are strings, so the compiler cannot notice two swapped names; keep them in
  // the order of the operation's parameters.
  call_api<string, string, string>(request, {"threadId", "body", "author"},
                                   threads_api::add_message);
}

void delete_message(CommandRequest request) {
  call_api<string>(request, {"id"}, [](state::AppState& state, string id) {
    return or_message(service::ThreadService(state.services()).delete_message(id));
  });
}

}  // namespace tessel::commands::threads
