// The thread and message operations behind the discussion commands: each calls the thread service
// and answers transfer records or the one text it rejects with. An empty author means a message
// without one.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/topics.hpp"

namespace tessel::threads_api {

using dto::topics::MessageDto;
using dto::topics::ThreadDto;

// Returns the topic's threads, oldest first.
[[nodiscard]] std::expected<std::vector<ThreadDto>, CommandError> list(state::AppState& state,
                                                                       std::string topic_id);

// Creates a thread named as given in the project that holds the topic and answers it.
[[nodiscard]] std::expected<ThreadDto, CommandError> create(state::AppState& state,
                                                            std::string topic_id, std::string name);

// Gives the thread the trimmed name.
[[nodiscard]] std::expected<void, CommandError> rename(state::AppState& state, std::string id,
                                                       std::string name);

// Returns the thread's messages, oldest first.
[[nodiscard]] std::expected<std::vector<MessageDto>, CommandError> list_messages(
    state::AppState& state, std::string thread_id);

// Stores a message in the project that holds the thread and answers it.
[[nodiscard]] std::expected<MessageDto, CommandError> add_message(state::AppState& state,
                                                                  std::string thread_id,
                                                                  std::string body,
                                                                  std::string author);

// Deletes the thread.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

// Deletes the message.
[[nodiscard]] std::expected<void, CommandError> delete_message(state::AppState& state,
                                                               std::string id);

}  // namespace tessel::threads_api
