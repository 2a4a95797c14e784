// The topic operations behind the topic commands: each calls the topic service and answers
// transfer records or the one text it rejects with. A topic's stored description document that is
// not JSON makes its conversion fail with the codec's text.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/topics.hpp"

namespace tessel::topics_api {

using dto::topics::TopicDto;
using dto::topics::TopicLinkDto;

// Returns the project's topics, oldest first.
[[nodiscard]] std::expected<std::vector<TopicDto>, CommandError> list(state::AppState& state,
                                                                      std::string project_id);

[[nodiscard]] std::expected<TopicDto, CommandError> get(state::AppState& state, std::string id);

// Creates an open topic with the trimmed name and description and answers it.
[[nodiscard]] std::expected<TopicDto, CommandError> create(state::AppState& state,
                                                           std::string project_id, std::string name,
                                                           std::string description);

// Sets the trimmed name and description and answers the topic as stored.
[[nodiscard]] std::expected<TopicDto, CommandError> update(state::AppState& state, std::string id,
                                                           std::string name,
                                                           std::string description);

// Closes the topic with the resolution as given.
[[nodiscard]] std::expected<void, CommandError> close(state::AppState& state, std::string id,
                                                      std::string resolution);

// Replaces the resolution and keeps the state.
[[nodiscard]] std::expected<void, CommandError> set_resolution(state::AppState& state,
                                                               std::string id,
                                                               std::string resolution);

// Adds a link to the record `resource_id` of the type `resource_type` and answers it.
[[nodiscard]] std::expected<TopicLinkDto, CommandError> add_link(state::AppState& state,
                                                                 std::string topic_id,
                                                                 std::string resource_id,
                                                                 std::string resource_type,
                                                                 std::string resource_title);

// Removes every link of the topic whose id is `link_id`.
[[nodiscard]] std::expected<void, CommandError> remove_link(state::AppState& state,
                                                            std::string topic_id,
                                                            std::string link_id);

// Replaces the topic's description document with the JSON text (the empty text stands for []).
[[nodiscard]] std::expected<void, CommandError> save_description_nodes(state::AppState& state,
                                                                       std::string topic_id,
                                                                       std::string nodes_json);

// Deletes the topic.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

// Opens the closed topic again.
[[nodiscard]] std::expected<void, CommandError> reopen(state::AppState& state, std::string id);

}  // namespace tessel::topics_api
