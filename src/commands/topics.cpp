/*
 * Adapts topic requests to the operations behind them. Each handler states the argument types and
 * names once, and call_api runs the operation with the values. Most operations are topics_api
 * functions; deleting and reopening call a TopicService from a lambda.
 */
#include "commands/topics.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/call_api.hpp"
#include "tessel/service/topics.hpp"
#include "topics_api.hpp"

namespace tessel::commands::topics {

using std::string;

void list_topics(CommandRequest request) {
  call_api<string>(request, {"projectId"}, topics_api::list);
}

void get_topic(CommandRequest request) { call_api<string>(request, {"id"}, topics_api::get); }

void create_topic(CommandRequest request) {
  call_api<string, string, string>(request, {"projectId", "name", "description"},
                                   topics_api::create);
}

void update_topic(CommandRequest request) {
  call_api<string, string, string>(request, {"id", "name", "description"}, topics_api::update);
}

void delete_topic(CommandRequest request) {
  // The lambda has the same shape as an API function, state first and then the arguments, so
  // call_api can run it the same way.
  call_api<string>(request, {"id"}, [](state::AppState& state, string id) {
    return or_message(service::TopicService(state.services()).delete_(id));
  });
}

void close_topic(CommandRequest request) {
  call_api<string, string>(request, {"id", "resolution"}, topics_api::close);
}

void reopen_topic(CommandRequest request) {
  call_api<string>(request, {"id"}, [](state::AppState& state, string id) {
    return or_message(service::TopicService(state.services()).reopen(id));
  });
}

void set_topic_resolution(CommandRequest request) {
  call_api<string, string>(request, {"id", "resolution"}, topics_api::set_resolution);
}

void add_topic_link(CommandRequest request) {
  // Four types stand against four names, one for one; adding an argument means extending both
  // lists and the operation together.
  call_api<string, string, string, string>(
      request, {"topicId", "resourceId", "resourceType", "resourceTitle"}, topics_api::add_link);
}

void remove_topic_link(CommandRequest request) {
  call_api<string, string>(request, {"topicId", "linkId"}, topics_api::remove_link);
}

void save_topic_description_nodes(CommandRequest request) {
  // The document travels as one string argument, not as parsed JSON.
  call_api<string, string>(request, {"topicId", "nodesJson"}, topics_api::save_description_nodes);
}

}  // namespace tessel::commands::topics
