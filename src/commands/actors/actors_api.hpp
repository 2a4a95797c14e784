// The actor operations behind the actor commands, over ActorService: list, read, create and change
// the people of a project, answered as the page's actor records.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/dto/content_inputs.hpp"

namespace tessel::actors_api {

using dto::content::ActorDto;

// Returns the project's actors by name in byte order, then by id; none for an unknown project.
[[nodiscard]] std::expected<std::vector<ActorDto>, CommandError> list(const state::AppState& state,
                                                                      std::string project_id);

// Returns the actor with the id, from whichever project holds it.
[[nodiscard]] std::expected<ActorDto, CommandError> get(const state::AppState& state,
                                                        std::string id);

// Creates an actor of `project_id` (not looked up) with the trimmed names and no attributes.
[[nodiscard]] std::expected<ActorDto, CommandError> create(const state::AppState& state,
                                                           std::string project_id, std::string name,
                                                           std::string last_name);

// Sets the trimmed names and replaces the attributes as a whole (none stores an empty map); an
// empty name is refused before the actor is looked up.
[[nodiscard]] std::expected<void, CommandError> update(const state::AppState& state, std::string id,
                                                       std::string name, std::string last_name,
                                                       dto::content::ContentDto attributes);

// Deletes the actor.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::actors_api
