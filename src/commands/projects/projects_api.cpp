/*
 * Carries out the project operations over ProjectService and turns their outcomes into transfer
 * records or a CommandError. Each operation builds a fresh service from the application state.
 * Section words are checked and an empty deadline id becomes none before the service is called.
 * pick_and_set_image asks for a file first and then continues through set_image_from_file.
 */
#include "commands/projects/projects_api.hpp"

#include <optional>
#include <utility>

#include "command/api_outcome.hpp"
#include "command/pickers.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/service/projects.hpp"

namespace tessel::projects_api {
namespace {

service::ProjectService projects(const state::AppState& state) {
  return service::ProjectService(state.services());
}

}  // namespace

std::expected<ProjectDto, CommandError> create(state::AppState& state, std::string name) {
  return as_dto<ProjectDto>(projects(state).create(name));
}

std::expected<void, CommandError> rename(state::AppState& state, std::string id, std::string name) {
  return projects(state).rename(id, name);
}

std::expected<void, CommandError> set_deadline(state::AppState& state, std::string id,
                                               std::string deadline_id) {
  std::optional<std::string> deadline;
  // An empty id means no deadline: "" leaves the optional as none, while "d7" is passed on as
  // "d7".
  if (!deadline_id.empty()) deadline = std::move(deadline_id);
  return projects(state).set_deadline(id, deadline);
}

std::expected<ProjectDto, CommandError> set_sections(state::AppState& state, std::string id,
                                                     std::vector<std::string> sections) {
  // Checks the whole list before the service is called, so one unknown word means that no section
  // is changed. Only the first unknown word is reported. An empty list passes the loop and goes to
  // the service.
  for (const std::string& word : sections) {
    if (!domain::ProjectSection::parse(word)) {
      return std::unexpected(
          CommandError::refused("unknown project section " + gocompat::quote(word)));
    }
  }
  auto project = projects(state).set_sections(id, sections);
  // Drops the nodes from this local result after the service has finished, so the answer goes out
  // without them. A failed outcome skips this step, and as_dto passes its error on.
  if (project) project->nodes.clear();
  return as_dto<ProjectDto>(std::move(project));
}

std::expected<ProjectDto, CommandError> set_image_from_file(state::AppState& state, std::string id,
                                                            std::string path) {
  return as_dto<ProjectDto>(projects(state).set_image_from_file(id, path));
}

std::expected<std::vector<dto::content::ProjectDto>, CommandError> list(state::AppState& state) {
  return as_dtos<dto::content::ProjectDto>(service::ProjectService(state.services()).list());
}

std::expected<void, CommandError> clear_image(state::AppState& state, std::string id) {
  return service::ProjectService(state.services()).clear_image(id);
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string id) {
  return service::ProjectService(state.services()).delete_(id);
}

// The result separates three cases: an error, success with none when no file was picked, and
// success with the changed project.
std::expected<std::optional<ProjectDto>, CommandError> pick_and_set_image(AppHandle& app,
                                                                          state::AppState& state,
                                                                          std::string id) {
  static const FileFilter kImages{"Images", {"png", "jpg", "jpeg", "gif", "webp", "svg"}};
  auto path = commands::pick_file_titled(app, "Choose project image", kImages);
  if (!path) return std::unexpected(std::move(path).error());
  // This none is a successful value, not an error; the service has not been called at this point.
  if (!*path) return std::nullopt;
  auto project = set_image_from_file(state, std::move(id), commands::path_text(**path));
  if (!project) return std::unexpected(std::move(project).error());
  // Moves the record out of the local outcome and into the optional inside the returned one.
  return std::move(*project);
}

}  // namespace tessel::projects_api
