#include "tessel/store/projects.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/file/remove_tree.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {
namespace {

constexpr std::string_view kProjectFile = "project.json";

std::string project_file(std::string_view project_folder) {
  return gocompat::filepath::join({project_folder, kProjectFile});
}

// Removes `folder` with everything in it when it holds project.json, and returns whether it did.
// project.json goes last, so a removal that fails part-way leaves a project that is still listed
// and can be deleted again, never a folder that no longer counts as one.
std::expected<bool, StoreError> remove_project(file::FileSystem& file_system,
                                               const std::string& folder) {
  TESSEL_TRY(const bool is_project, fs::is_project_dir(file_system, folder));
  if (!is_project) return false;
  const auto as_store_error = [](file::FileError error) { return StoreError(std::move(error)); };
  const auto own_status = file_system.status(folder, file::Links::kDoNotFollow);
  if (own_status && own_status->type == file::FileType::kFolder) {
    auto entries = fs::read_dir(file_system, folder);
    if (!entries) return std::unexpected(StoreError::io(folder, entries.error()));
    for (const fs::Entry& entry : *entries) {
      if (entry.name == kProjectFile) continue;
      if (auto removed = file::remove_tree(file_system, fs::append_name(folder, entry.name));
          !removed) {
        return std::unexpected(as_store_error(std::move(removed).error()));
      }
    }
  }
  if (auto removed = file::remove_tree(file_system, folder); !removed) {
    return std::unexpected(as_store_error(std::move(removed).error()));
  }
  return true;
}

}  // namespace

std::expected<Projects, StoreError> Projects::open(std::string root,
                                                   std::shared_ptr<clock::Clock> clock,
                                                   std::shared_ptr<ids::Ids> ids,
                                                   file::FileSystem& file_system) {
  TESSEL_TRY_VOID(fs::ensure_dir(file_system, root));
  return Projects(std::move(root), std::move(clock), std::move(ids), file_system);
}

std::expected<std::string, StoreError> Projects::dir(std::string_view id) const {
  return fs::project_dir(folder_, id, fs::IdUse::kLookup);
}

std::expected<std::vector<domain::Project>, StoreError> Projects::list() const {
  const auto guard = lock_.read();
  // The data folder is opened once and each entry examined through it, rather than opened again
  // by its path for every entry.
  auto data_folder = file_system_->open_folder(folder_, file::Links::kFollow);
  if (!data_folder) return std::unexpected(StoreError::io(folder_, data_folder.error()));
  auto entries = fs::read_dir(**data_folder);
  if (!entries) return std::unexpected(StoreError::io(folder_, entries.error()));
  std::vector<domain::Project> projects;
  for (const fs::Entry& entry : *entries) {
    // A hidden folder cannot be a project's: no project id begins with ".".
    if (!entry.is_dir || !fs::is_safe_id(entry.name)) continue;
    TESSEL_TRY(const std::string folder, dir(entry.name));
    // A folder that cannot be examined is not a project.
    const auto is_project = fs::is_project_dir(**data_folder, entry.name);
    if (!is_project || !*is_project) continue;
    TESSEL_TRY(domain::Project project,
               fs::read_json<domain::Project>(*file_system_, project_file(folder)));
    project.nodes.clear();
    projects.push_back(std::move(project));
  }
  order::sort_projects(projects);
  return projects;
}

std::expected<domain::Project, StoreError> Projects::get_by_id(std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(const std::string folder, dir(id));
  return fs::read_json<domain::Project>(*file_system_, project_file(folder));
}

std::expected<domain::Project, StoreError> Projects::create(domain::Project project) const {
  if (project.id.empty()) project.id = ids_->new_id();
  project.created_at = clock_->now();
  project.updated_at = project.created_at;
  TESSEL_TRY(const std::string folder, fs::project_dir(folder_, project.id, fs::IdUse::kCreate));
  const auto guard = lock_.write();
  TESSEL_TRY_VOID(fs::ensure_dir(*file_system_, folder));
  TESSEL_TRY_VOID(fs::write_json(*file_system_, project_file(folder), project));
  return project;
}

std::expected<domain::Project, StoreError> Projects::update(domain::Project project) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string folder, dir(project.id));
  const std::string file = project_file(folder);
  TESSEL_TRY(domain::Project stored, fs::read_json<domain::Project>(*file_system_, file));
  project.created_at = stored.created_at;
  project.nodes = std::move(stored.nodes);
  project.updated_at = clock_->now();
  TESSEL_TRY_VOID(fs::write_json(*file_system_, file, project));
  return project;
}

std::expected<domain::NodeList, StoreError> Projects::save_nodes(
    std::string_view id, domain::NodeList nodes,
    const std::optional<clock::GoTime>& changed_at) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string folder, dir(id));
  const std::string file = project_file(folder);
  TESSEL_TRY(domain::Project project, fs::read_json<domain::Project>(*file_system_, file));
  project.nodes = std::move(nodes);
  if (changed_at) project.updated_at = *changed_at;
  TESSEL_TRY_VOID(fs::write_json(*file_system_, file, project));
  return std::move(project.nodes);
}

std::expected<void, StoreError> Projects::delete_(std::string_view id) const {
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string folder, dir(id));
  TESSEL_TRY(const bool removed, remove_project(*file_system_, folder));
  if (!removed) return std::unexpected(StoreError::not_found());
  return {};
}

std::expected<void, StoreError> Projects::purge() const {
  const auto guard = lock_.write();
  auto entries = fs::read_dir(*file_system_, folder_);
  if (!entries) {
    if (entries.error().is_not_found()) return {};
    return std::unexpected(StoreError::io(folder_, entries.error()));
  }
  std::expected<void, StoreError> result;
  for (const fs::Entry& entry : *entries) {
    if (!entry.is_dir || !fs::is_safe_id(entry.name)) continue;
    TESSEL_TRY(const std::string folder, dir(entry.name));
    if (!fs::can_be_examined(*file_system_, folder)) continue;  // not a project
    auto removed = remove_project(*file_system_, folder);
    if (!removed && result) result = std::unexpected(std::move(removed).error());
  }
  return result;
}

}  // namespace tessel::store
