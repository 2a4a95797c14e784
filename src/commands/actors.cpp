/*
 * Reads each actor command's arguments from the request, calls the actor operation and answers
 * through the same request. Arguments are read one at a time, and the first that fails rejects the
 * request with its own error and ends the call, so no operation runs on partial input. Every path
 * ends in one rejection or one call of answer.
 */
#include "commands/actors.hpp"

#include <string>

#include "actors_api.hpp"
#include "api_outcome.hpp"
#include "command/answer.hpp"
#include "commands/content_argument.hpp"
#include "tessel/service/actors.hpp"

namespace tessel::commands::actors {

void list_actors(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  answer(request, actors_api::list(request.state(), std::move(*project_id)));
}

void get_actor(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  answer(request, actors_api::get(request.state(), std::move(*id)));
}

void create_actor(CommandRequest request) {
  auto project_id = request.get<std::string>("projectId");
  if (!project_id) return request.reject(project_id.error());
  auto name = request.get<std::string>("name");
  if (!name) return request.reject(name.error());
  auto last_name = request.get<std::string>("lastName");
  if (!last_name) return request.reject(last_name.error());
  // The arguments have all been checked by now, so dereferencing them is valid, and each is moved
  // because it is not used again.
  answer(request, actors_api::create(request.state(), std::move(*project_id), std::move(*name),
                                     std::move(*last_name)));
}

// The order of the reads decides which error the page sees: if both "id" and "attributes" are
// unusable, the rejection is about "id".
void update_actor(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  auto name = request.get<std::string>("name");
  if (!name) return request.reject(name.error());
  auto last_name = request.get<std::string>("lastName");
  if (!last_name) return request.reject(last_name.error());
  auto attributes = request.get<dto::content::ContentDto>("attributes");
  if (!attributes) return request.reject(attributes.error());
  answer(request, actors_api::update(request.state(), std::move(*id), std::move(*name),
                                     std::move(*last_name), std::move(*attributes)));
}

void delete_actor(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  // Deletion calls the service directly and not through actors_api, so its outcome passes through
  // or_message before it is answered.
  answer(request, or_message(service::ActorService(request.state().services()).delete_(*id)));
}

}  // namespace tessel::commands::actors
