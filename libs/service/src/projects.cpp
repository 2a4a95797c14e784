/*
 * Runs the commands on projects: listing, creating, changing single fields and deleting. Field
 * edits prepare the new value first and then go through edit_record, which holds the project's
 * record lock from read to write; forgetting a deadline takes the same lock by hand because some
 * of its outcomes write nothing. Deleting works under the wider projects lock and also reaches the
 * project's tasks, reminders and task groups.
 */
#include "tessel/service/projects.hpp"

#include <fmt/format.h>

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "record_edit.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/data_url.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/service/media_type.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/task_groups.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {
namespace {

constexpr std::string_view kEmptyProjectName = "project name cannot be empty";

using Section = domain::Closed<domain::ProjectSection>;

// Both size checks in set_image_from_file answer with this one error. The figure in the message is
// written here and not taken from kMaxImageBytes, so the two must be changed together.
ServiceError image_too_large() {
  return ServiceError::invalid(fmt::format("image is too large (max {} MB)", 5));
}

}  // namespace

std::expected<std::vector<domain::Project>, ServiceError> ProjectService::list() const {
  TESSEL_TRY(std::vector<domain::Project> projects, services_.repositories().projects().list());
  return projects;
}

std::expected<domain::Project, ServiceError> ProjectService::create(std::string_view name) const {
  // The name is checked before an id is drawn, so a refused name stores nothing. A new project
  // starts with the wiki section alone.
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyProjectName));
  domain::Project project;
  project.id = services_.ids().new_id();
  project.name = std::move(trimmed);
  project.sections = std::vector<Section>{Section::from(domain::ProjectSection::kWiki)};
  TESSEL_TRY(domain::Project stored,
             services_.repositories().projects().create(std::move(project)));
  return stored;
}

std::expected<void, ServiceError> ProjectService::rename(std::string_view id,
                                                         std::string_view name) const {
  TESSEL_TRY(std::string trimmed, required_name(name, kEmptyProjectName));
  // The lambda moves the name out, which works because edit_record runs the change only once.
  TESSEL_TRY_VOID(
      edit_record(services_, kLockKind, services_.repositories().projects(), id,
                  [&](domain::Project& project) { project.name = std::move(trimmed); }));
  return {};
}

std::expected<domain::Project, ServiceError> ProjectService::set_sections(
    std::string_view id, std::span<const std::string> words) const {
  // The words become Closed values first because normalise_sections takes those; its result, not
  // the caller's list, decides which sections are stored and in what order.
  std::vector<Section> given;
  given.reserve(words.size());
  for (const std::string& word : words) given.emplace_back(word);
  std::vector<Section> sections;
  for (const domain::ProjectSection section : domain::normalise_sections(given)) {
    sections.push_back(Section::from(section));
  }
  return edit_record(services_, kLockKind, services_.repositories().projects(), id,
                     [&](domain::Project& project) { project.sections = std::move(sections); });
}

std::expected<void, ServiceError> ProjectService::set_deadline(
    std::string_view id, const std::optional<std::string>& deadline_id) const {
  // An empty optional clears the project's deadline; a filled one replaces it.
  TESSEL_TRY_VOID(
      edit_record(services_, kLockKind, services_.repositories().projects(), id,
                  [&](domain::Project& project) { project.deadline_id = deadline_id; }));
  return {};
}

std::expected<void, ServiceError> ProjectService::forget_deadline(
    std::string_view id, std::string_view deadline_id) const {
  // Written out instead of calling edit_record, which would report a missing project as an error
  // and write back even an unchanged record. The guard comes before the read, or a deadline set in
  // between could be wiped by the update.
  const store::ProjectRepository& projects = services_.repositories().projects();
  const auto guard = services_.lock_record(kLockKind, id);
  auto project = projects.get_by_id(id);
  if (!project) {
    if (project.error().is<store::StoreError::NotFound>()) return {};
    return std::unexpected(std::move(project).error());
  }
  // An unset deadline is unequal to any id, so it ends here too. With "d2" stored and "d1" to
  // forget, the project keeps "d2" and nothing is written.
  if (project->deadline_id != deadline_id) return {};
  project->deadline_id.reset();
  TESSEL_TRY_VOID(projects.update(std::move(*project)));
  return {};
}

std::expected<domain::Project, ServiceError> ProjectService::set_image_from_file(
    std::string_view id, std::string_view path) const {
  file::FileSystem& file_system = services_.file_system();
  const auto status = file_system.status(path, file::Links::kFollow);
  if (!status) return std::unexpected(ServiceError::io(path, status.error()));
  // Refuses a large file before its content is read; a size equal to the limit still passes.
  if (status->size > kMaxImageBytes) return std::unexpected(image_too_large());
  // The file may have grown since its status was read: the read stops past the limit.
  const auto bytes = file_system.read_file(path, kMaxImageBytes);
  if (!bytes) {
    if (bytes.error().is_too_large()) return std::unexpected(image_too_large());
    return std::unexpected(ServiceError::io(path, bytes.error()));
  }
  const std::string type = media_type::media_type(gocompat::filepath::ext(path));
  std::string url = gocompat::data_url::data_url(type, *bytes);
  // The record lock is taken only here, so reading a slow file does not hold it. An unknown
  // project id is therefore reported only after the file was read.
  return edit_record(services_, kLockKind, services_.repositories().projects(), id,
                     [&](domain::Project& project) { project.image_data_url = std::move(url); });
}

std::expected<void, ServiceError> ProjectService::clear_image(std::string_view id) const {
  TESSEL_TRY_VOID(edit_record(services_, kLockKind, services_.repositories().projects(), id,
                              [](domain::Project& project) { project.image_data_url.clear(); }));
  return {};
}

std::expected<void, ServiceError> ProjectService::delete_(std::string_view id) const {
  const store::Repositories& repositories = services_.repositories();
  // No record is created under the project while it goes (creates hold the lock shared).
  const std::unique_lock deletion(services_.projects_lock());
  // A wrong id must change no task. A project whose record is damaged still exists and may go.
  if (auto project = repositories.projects().get_by_id(id);
      !project && !project.error().is<store::StoreError::Decode>()) {
    return std::unexpected(std::move(project).error());
  }
  // Tasks are detached while the project record still exists: if this fails, the record is not
  // deleted and the command can be run again.
  TESSEL_TRY_VOID(TaskService(services_).detach_from_project(id));
  TESSEL_TRY_VOID(repositories.projects().delete_(id));
  TESSEL_TRY_VOID(repositories.reminders().delete_by_project(id));
  return TaskGroupService(services_).delete_by_project(id);
}

}  // namespace tessel::service
