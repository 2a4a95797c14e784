/*
 * Carries out the thread and message operations by passing each one to a ThreadService built for
 * that call. Results with records go through as_dto or as_dtos, while those without a value
 * convert directly to the return type.
 */
#include "commands/threads/threads_api.hpp"

#include <optional>
#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/service/threads.hpp"

namespace tessel::threads_api {
namespace {

// Returns a fresh service by value around the state's services, so nothing is kept here between
// calls.
service::ThreadService threads(const state::AppState& state) {
  return service::ThreadService(state.services());
}

}  // namespace

std::expected<std::vector<ThreadDto>, CommandError> list(state::AppState& state,
                                                         std::string topic_id) {
  return as_dtos<ThreadDto>(threads(state).list_by_topic(topic_id));
}

std::expected<ThreadDto, CommandError> create(state::AppState& state, std::string topic_id,
                                              std::string name) {
  return as_dto<ThreadDto>(threads(state).create(topic_id, name));
}

std::expected<void, CommandError> rename(state::AppState& state, std::string id, std::string name) {
  // There is no record to convert, so success passes through empty and only an error changes type.
  return threads(state).rename(id, name);
}

std::expected<std::vector<MessageDto>, CommandError> list_messages(state::AppState& state,
                                                                   std::string thread_id) {
  return as_dtos<MessageDto>(threads(state).list_messages(thread_id));
}

std::expected<MessageDto, CommandError> add_message(state::AppState& state, std::string thread_id,
                                                    std::string body, std::string author) {
  std::optional<std::string> named;
  // An author of "" leaves named without a value, while "Ana" is moved into it. Only the empty
  // text counts as absent: a single space is still passed on as an author.
  if (!author.empty()) named = std::move(author);
  return as_dto<MessageDto>(threads(state).add_message(thread_id, body, named));
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::ThreadService(state.services()).delete_(id);
}

std::expected<void, CommandError> delete_message(state::AppState& state, std::string id) {
  return service::ThreadService(state.services()).delete_message(id);
}

}  // namespace tessel::threads_api
