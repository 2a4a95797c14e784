#include "tessel/store/projects.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/file/change_watch.hpp"
#include "tessel/file/durable_remove.hpp"
#include "tessel/file/remove_tree.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/held_folders.hpp"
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
// and can be deleted again, never a folder that no longer counts as one. Should the last step
// fail after project.json went (something else wrote into the folder meanwhile), project.json
// is written back as it was.
std::expected<bool, StoreError> remove_project(file::FileSystem& file_system,
                                               const std::string& folder) {
  TESSEL_TRY(const bool is_project, fs::is_project_dir(file_system, folder));
  if (!is_project) return false;
  const auto as_store_error = [](file::FileError error) { return StoreError(std::move(error)); };
  const std::string marker = fs::append_name(folder, kProjectFile);
  const auto marker_bytes = file_system.read_file(marker, fs::kMaxRecordFileBytes);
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
    const auto left = file_system.status(marker, file::Links::kDoNotFollow);
    if (marker_bytes && !left && left.error().is_not_found()) {
      (void)file::write_atomic(file_system, marker, *marker_bytes);
    }
    return std::unexpected(as_store_error(std::move(removed).error()));
  }
  if (auto synced = file::sync_parent(file_system, folder); !synced) {
    return std::unexpected(as_store_error(std::move(synced).error()));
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

// What the store holds of its last list, and the watch that tells whether it still stands: the
// data folder and every folder directly under it are watched, so that a folder made, removed or
// renamed there, and a project.json written, made or removed in any of them, is told of. A
// project.json that is a link can change without a word to its folder's watch, so a list that met
// one is not held; so can a file given a second name in another folder later, so each project.json
// held must show the status it had when it was read, with one name, and have been written long
// enough before it was read that a further change cannot leave that status as it was.
struct Projects::HeldList {
  std::mutex mutex;
  std::unique_ptr<file::ChangeWatch> watch;
  bool without_watch = false;
  // The data folder watched, and each folder under it by name, with their watches' tokens.
  std::optional<file::WatchedFolder> root;
  std::map<std::string, std::int64_t, std::less<>> folders;
  // The list, while it still stands, and the status of each project.json read for it, by path.
  std::optional<std::vector<domain::Project>> projects;
  std::vector<std::pair<std::string, file::FileStatus>> files;

  // Whether each project.json read still shows the status it had.
  [[nodiscard]] bool files_unchanged(file::FileSystem& file_system) const {
    return std::ranges::all_of(files, [&](const auto& held) {
      const auto now = file_system.status(held.first, file::Links::kDoNotFollow);
      return now && *now == held.second;
    });
  }

  void forget_folder(const std::string& name) {
    const auto found = folders.find(name);
    if (found == folders.end()) return;
    if (watch) watch->unwatch(found->second);
    folders.erase(found);
  }

  void forget_all() {
    if (watch) {
      for (const auto& [name, token] : folders) watch->unwatch(token);
      if (root) watch->unwatch(root->token);
    }
    folders.clear();
    root.reset();
    projects.reset();
  }

  void drop_watch() {
    forget_all();
    watch.reset();
    without_watch = true;
  }

  // Takes in what the watch told since the last call; the list no longer stands if anything
  // changed. A folder renamed, removed or replaced is watched afresh.
  void take_changes() {
    auto changes = watch->changes();
    if (!changes) {
      drop_watch();
      return;
    }
    if (changes->overflowed) {
      forget_all();
      return;
    }
    if (changes->changes.empty()) return;
    projects.reset();
    for (const file::FolderChange& change : changes->changes) {
      if (root && change.token == root->token) {
        if (change.name.empty()) {
          forget_all();
          return;
        }
        forget_folder(change.name);
      } else if (change.name.empty()) {
        const auto found = std::ranges::find(folders, change.token,
                                             [](const auto& folder) { return folder.second; });
        if (found != folders.end()) forget_folder(std::string(found->first));
      }
    }
  }
};

Projects::Projects(std::string root, std::shared_ptr<clock::Clock> clock,
                   std::shared_ptr<ids::Ids> ids, file::FileSystem& file_system)
    : StoreBase(std::move(root), std::move(clock), std::move(ids), file_system),
      held_(std::make_shared<HeldList>()) {}

std::expected<std::vector<domain::Project>, StoreError> Projects::list() const {
  const auto guard = lock_.read();
  HeldList& held = *held_;
  const std::lock_guard hold(held.mutex);
  if (!held.watch && !held.without_watch) {
    held.watch = file_system_->watch_changes();
    held.without_watch = held.watch == nullptr;
  }
  if (!held.watch) return read_list(nullptr);
  held.take_changes();
  if (held.root) {
    const auto status = file_system_->status(folder_, file::Links::kFollow);
    if (!status || status->type != file::FileType::kFolder ||
        status->device != held.root->status.device || status->inode != held.root->status.inode) {
      held.forget_all();
    }
  }
  if (held.projects && held.root && held.files_unchanged(*file_system_)) return *held.projects;
  held.projects.reset();
  held.files.clear();
  if (held.watch && !held.root) {
    // The data folder is watched before it is read, so that no change made after the reading
    // began can go untold.
    if (auto root = held.watch->watch(folder_)) {
      held.root = *root;
    } else if (root.error().code() == ENOTSUP) {
      held.drop_watch();  // a folder whose changes the system cannot tell of all
    }
  }
  return read_list(held.root ? &held : nullptr);
}

bool Projects::holds_list() const {
  const std::lock_guard hold(held_->mutex);
  return held_->projects.has_value();
}

std::expected<std::vector<domain::Project>, StoreError> Projects::read_list(HeldList* held) const {
  // The data folder is opened once and each entry examined through it, rather than opened again
  // by its path for every entry.
  auto data_folder = file_system_->open_folder(folder_, file::Links::kFollow);
  if (!data_folder) return std::unexpected(StoreError::io(folder_, data_folder.error()));
  auto entries = fs::read_dir(**data_folder);
  if (!entries) return std::unexpected(StoreError::io(folder_, entries.error()));
  bool holdable = held != nullptr;
  std::vector<domain::Project> projects;
  for (const fs::Entry& entry : *entries) {
    // A hidden folder cannot be a project's: no project id begins with ".".
    if (!entry.is_dir || !fs::is_safe_id(entry.name)) continue;
    TESSEL_TRY(const std::string folder, dir(entry.name));
    if (holdable && !held->folders.contains(entry.name)) {
      // Watched before its project.json is looked for, as the data folder is.
      if (auto watched = held->watch->watch(folder)) {
        held->folders.emplace(entry.name, watched->token);
      } else {
        holdable = false;
      }
    }
    // A folder that cannot be examined is not a project.
    const auto is_project = fs::is_project_dir(**data_folder, entry.name);
    if (!is_project || !*is_project) continue;
    const std::string file = project_file(folder);
    if (holdable) {
      const auto own = file_system_->status(file, file::Links::kDoNotFollow);
      holdable = own && own->type == file::FileType::kRegular && own->link_count == 1 &&
                 HeldFolders::settled(*own, HeldFolders::now_nanoseconds());
      if (holdable) held->files.emplace_back(file, *own);
    }
    TESSEL_TRY(domain::Project project, fs::read_json<domain::Project>(*file_system_, file));
    project.nodes.clear();
    projects.push_back(std::move(project));
  }
  order::sort_projects(projects);
  if (holdable) held->projects = projects;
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
