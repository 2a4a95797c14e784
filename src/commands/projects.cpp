/*
 * Handles the project calls, one function per command. Those with arguments read them in order and
 * reject at the first that cannot be read, returning at once so that no second answer follows.
 * Creating, renaming, setting an image, deadline or sections go through projects_api, whose
 * outcome answer sends on. Listing, clearing an image and deleting call ProjectService directly
 * and turn its error into text with message.
 */
#include "commands/projects.hpp"

#include <string>
#include <vector>

#include "command/answer.hpp"
#include "commands/pickers.hpp"
#include "message.hpp"
#include "projects_api.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/service/projects.hpp"

namespace tessel::commands::projects {
namespace {

service::ProjectService project_service(const CommandRequest& request) {
  return service::ProjectService(request.state().services());
}

// Answers null, or rejects with the service's text.
void answer_done(CommandRequest& request, std::expected<void, service::ServiceError> outcome) {
  // The return is needed, as the call would otherwise be resolved after it was rejected.
  if (!outcome) return request.reject(message(std::move(outcome).error()));
  request.resolve("null");
}

const FileFilter& image_filter() {
  // Built on the first call and kept for the rest of the program, so returning a reference is
  // sound.
  static const FileFilter filter{"Images", {"png", "jpg", "jpeg", "gif", "webp", "svg"}};
  return filter;
}

}  // namespace

void list_projects(CommandRequest request) {
  auto projects = project_service(request).list();
  // Without this return, the loop below would read a list that is not there.
  if (!projects) return request.reject(message(std::move(projects).error()));
  std::vector<dto::content::ProjectDto> answers;
  answers.reserve(projects->size());
  // Binds by mutable reference so that each project can be moved into its record rather than
  // copied. The list is used up afterwards.
  for (domain::Project& project : *projects) {
    answers.push_back(dto::content::ProjectDto::from(std::move(project)));
  }
  answer_value(request, answers);
}

void create_project(CommandRequest request) {
  auto name = request.get<std::string>("name");
  if (!name) return request.reject(name.error());
  answer(request, projects_api::create(request.state(), std::move(*name)));
}

void rename_project(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  // Read only after the id, so a call that lacks both is rejected with the id's error.
  auto name = request.get<std::string>("name");
  if (!name) return request.reject(name.error());
  answer(request, projects_api::rename(request.state(), std::move(*id), std::move(*name)));
}

void pick_and_set_project_image(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  // The id is read before the picker opens, so a malformed call never shows a dialog.
  auto path = pick_file_titled(request.app(), "Choose project image", image_filter());
  if (!path) return request.reject(path.error());
  // The outcome has two layers: an error was rejected above, and success without a path ends here
  // with null, leaving the project's image alone.
  if (!*path) return request.resolve("null");
  // The double dereference goes through the expected and then the optional, both checked above.
  answer(request,
         projects_api::set_image_from_file(request.state(), std::move(*id), path_text(**path)));
}

void clear_project_image(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  answer_done(request, project_service(request).clear_image(*id));
}

void set_project_deadline(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  // The text must be present, but it may be empty; set_deadline then passes no deadline to the
  // service.
  auto deadline_id = request.get<std::string>("deadlineId");
  if (!deadline_id) return request.reject(deadline_id.error());
  answer(request,
         projects_api::set_deadline(request.state(), std::move(*id), std::move(*deadline_id)));
}

void set_project_sections(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  // The sections are read as a list of plain words here; projects_api checks that each one is
  // known.
  auto sections = request.get<std::vector<std::string>>("sections");
  if (!sections) return request.reject(sections.error());
  answer(request,
         projects_api::set_sections(request.state(), std::move(*id), std::move(*sections)));
}

void delete_project(CommandRequest request) {
  auto id = request.get<std::string>("id");
  if (!id) return request.reject(id.error());
  answer_done(request, project_service(request).delete_(*id));
}

}  // namespace tessel::commands::projects
