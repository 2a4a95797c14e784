// The project operations behind the project commands: each takes the shared state and the
// command's arguments and returns the command's answer or the one text it rejects with.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "command/native_pickers.hpp"
#include "tessel/dto/content.hpp"

namespace tessel::projects_api {

using dto::content::ProjectDto;

// Creates a project with the trimmed name and the section "wiki".
[[nodiscard]] std::expected<ProjectDto, CommandError> create(state::AppState& state,
                                                             std::string name);

// Gives the project the trimmed name; an empty name is refused before the project is looked up.
[[nodiscard]] std::expected<void, CommandError> rename(state::AppState& state, std::string id,
                                                       std::string name);

// Sets the project's deadline to `deadline_id` exactly as given (not looked up), or removes it
// when the text is empty.
[[nodiscard]] std::expected<void, CommandError> set_deadline(state::AppState& state, std::string id,
                                                             std::string deadline_id);

// Checks every word against the six section words (the first unknown one is refused with
// "unknown project section {quoted word}" before anything is read), stores them normalised and
// answers the project without its content nodes.
[[nodiscard]] std::expected<ProjectDto, CommandError> set_sections(
    state::AppState& state, std::string id, std::vector<std::string> sections);

// Makes the file at `path` (at most 5,242,880 bytes) the project's image; answers the project.
[[nodiscard]] std::expected<ProjectDto, CommandError> set_image_from_file(state::AppState& state,
                                                                          std::string id,
                                                                          std::string path);

// Asks for one image (title "Choose project image"; png, jpg, jpeg, gif, webp or svg) and sets
// it as set_image_from_file does; none when the person cancels.
[[nodiscard]] std::expected<std::optional<ProjectDto>, CommandError> pick_and_set_image(
    AppHandle& app, state::AppState& state, std::string id);

// Returns every project.
[[nodiscard]] std::expected<std::vector<dto::content::ProjectDto>, CommandError> list(
    state::AppState& state);

// Removes the project's image.
[[nodiscard]] std::expected<void, CommandError> clear_image(state::AppState& state, std::string id);

// Deletes the project.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::projects_api
