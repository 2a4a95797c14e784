/*
 * Carries out the topic operations through a TopicService built for each call. Operations that
 * answer a topic can fail twice, first in the service and then while the stored topic is
 * converted, so they go through topic_dto or try_from_each. Links use as_dto, and operations
 * without a value return the service's result directly.
 */
#include "commands/topics/topics_api.hpp"

#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/service/topics.hpp"

namespace tessel::topics_api {
namespace {

// Builds the service anew for each call, so no state is shared between operations here.
service::TopicService topics(const state::AppState& state) {
  return service::TopicService(state.services());
}

// The conversion itself returns an expected, so a topic that was read without trouble can still
// end in an error.
std::expected<TopicDto, CommandError> topic_dto(domain::Topic topic) {
  return TopicDto::try_from(std::move(topic));
}

// Joins the two failure points: a service error returns at once and the conversion never runs;
// otherwise the stored topic goes on to be converted.
std::expected<TopicDto, CommandError> topic_dto(
    std::expected<domain::Topic, service::ServiceError> topic) {
  TESSEL_TRY(domain::Topic stored, std::move(topic));
  // stored is a plain domain::Topic, which matches the overload above exactly, so this does not
  // call itself.
  return topic_dto(std::move(stored));
}

}  // namespace

std::expected<std::vector<TopicDto>, CommandError> list(state::AppState& state,
                                                        std::string project_id) {
  // A service error leaves here, before any conversion starts.
  TESSEL_TRY(std::vector<domain::Topic> listed, topics(state).list_by_project(project_id));
  // The return type holds either a list or an error, so a failed conversion cannot be reported
  // next to a partial list.
  return dto::topics::try_from_each(std::move(listed));
}

std::expected<TopicDto, CommandError> get(state::AppState& state, std::string id) {
  return topic_dto(topics(state).get_by_id(id));
}

std::expected<TopicDto, CommandError> create(state::AppState& state, std::string project_id,
                                             std::string name, std::string description) {
  return topic_dto(topics(state).create(project_id, name, description));
}

std::expected<TopicDto, CommandError> update(state::AppState& state, std::string id,
                                             std::string name, std::string description) {
  return topic_dto(topics(state).update(id, name, description));
}

std::expected<void, CommandError> close(state::AppState& state, std::string id,
                                        std::string resolution) {
  return topics(state).close(id, resolution);
}

std::expected<void, CommandError> set_resolution(state::AppState& state, std::string id,
                                                 std::string resolution) {
  return topics(state).set_resolution(id, resolution);
}

std::expected<TopicLinkDto, CommandError> add_link(state::AppState& state, std::string topic_id,
                                                   std::string resource_id,
                                                   std::string resource_type,
                                                   std::string resource_title) {
  return as_dto<TopicLinkDto>(
      topics(state).add_link(topic_id, resource_id, resource_type, resource_title));
}

std::expected<void, CommandError> remove_link(state::AppState& state, std::string topic_id,
                                              std::string link_id) {
  return topics(state).remove_link(topic_id, link_id);
}

std::expected<void, CommandError> save_description_nodes(state::AppState& state,
                                                         std::string topic_id,
                                                         std::string nodes_json) {
  // Empty text is not valid JSON, so it becomes an empty array before it is wrapped: "" is saved
  // as "[]". Any other text is left unchanged at this step.
  if (nodes_json.empty()) nodes_json = "[]";
  return topics(state).save_description_nodes(topic_id,
                                              gocompat::json::RawJson(std::move(nodes_json)));
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::TopicService(state.services()).delete_(id);
}

std::expected<void, CommandError> reopen(state::AppState& state, std::string id) {
  return service::TopicService(state.services()).reopen(id);
}

}  // namespace tessel::topics_api
