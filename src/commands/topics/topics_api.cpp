#include "commands/topics/topics_api.hpp"

#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/service/topics.hpp"

namespace tessel::topics_api {
namespace {

service::TopicService topics(const state::AppState& state) {
  return service::TopicService(state.services());
}

std::expected<TopicDto, std::string> topic_dto(domain::Topic topic) {
  return or_message(TopicDto::try_from(std::move(topic)));
}

std::expected<TopicDto, std::string> topic_dto(
    std::expected<domain::Topic, service::ServiceError> topic) {
  TESSEL_TRY(domain::Topic stored, or_message(std::move(topic)));
  return topic_dto(std::move(stored));
}

}  // namespace

std::expected<std::vector<TopicDto>, std::string> list(state::AppState& state,
                                                       std::string project_id) {
  TESSEL_TRY(std::vector<domain::Topic> listed,
             or_message(topics(state).list_by_project(project_id)));
  return or_message(dto::topics::try_from_each(std::move(listed)));
}

std::expected<TopicDto, std::string> get(state::AppState& state, std::string id) {
  return topic_dto(topics(state).get_by_id(id));
}

std::expected<TopicDto, std::string> create(state::AppState& state, std::string project_id,
                                            std::string name, std::string description) {
  return topic_dto(topics(state).create(project_id, name, description));
}

std::expected<TopicDto, std::string> update(state::AppState& state, std::string id,
                                            std::string name, std::string description) {
  return topic_dto(topics(state).update(id, name, description));
}

std::expected<void, std::string> close(state::AppState& state, std::string id,
                                       std::string resolution) {
  return or_message(topics(state).close(id, resolution));
}

std::expected<void, std::string> set_resolution(state::AppState& state, std::string id,
                                                std::string resolution) {
  return or_message(topics(state).set_resolution(id, resolution));
}

std::expected<TopicLinkDto, std::string> add_link(state::AppState& state, std::string topic_id,
                                                  std::string resource_id,
                                                  std::string resource_type,
                                                  std::string resource_title) {
  return as_dto<TopicLinkDto>(
      topics(state).add_link(topic_id, resource_id, resource_type, resource_title));
}

std::expected<void, std::string> remove_link(state::AppState& state, std::string topic_id,
                                             std::string link_id) {
  return or_message(topics(state).remove_link(topic_id, link_id));
}

std::expected<void, std::string> save_description_nodes(state::AppState& state,
                                                        std::string topic_id,
                                                        std::string nodes_json) {
  if (nodes_json.empty()) nodes_json = "[]";
  return or_message(topics(state).save_description_nodes(
      topic_id, gocompat::json::RawJson(std::move(nodes_json))));
}

std::expected<void, std::string> delete_(state::AppState& state, std::string id) {
  return or_message(service::TopicService(state.services()).delete_(id));
}

std::expected<void, std::string> reopen(state::AppState& state, std::string id) {
  return or_message(service::TopicService(state.services()).reopen(id));
}

}  // namespace tessel::topics_api
