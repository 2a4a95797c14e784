/*
 * Checks that a project exists and keeps it from being deleted while a record is created under it.
 * hold_existing_project takes the lock before it checks, so a project it finds stays until the
 * hold goes; a failed check lets go on return.
 */
#include "existing_project.hpp"

#include <cerrno>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::service {
namespace {

// Counts the live holds of this thread; only the one that finds it at 0 takes the lock. A hold
// must therefore be destroyed on the thread that made it, and the outermost one last.
thread_local int holds_on_this_thread = 0;

}  // namespace

ProjectHold::ProjectHold(const Services& services) {
  if (holds_on_this_thread == 0) lock_ = std::shared_lock(services.projects_lock());
  ++holds_on_this_thread;
}

// The hold moved from stops counting, so each count made by the constructor is taken back once.
ProjectHold::ProjectHold(ProjectHold&& other) noexcept
    : lock_(std::move(other.lock_)), counted_(std::exchange(other.counted_, false)) {}

ProjectHold::~ProjectHold() {
  if (counted_) --holds_on_this_thread;
}

std::expected<void, ServiceError> require_existing_project(const store::Repositories& repositories,
                                                           std::string_view project_id) {
  TESSEL_TRY_VOID(store::fs::check_id(project_id, store::fs::IdUse::kCreate));
  auto project = repositories.projects().get_by_id(project_id);
  if (project || project.error().is<store::StoreError::Decode>()) return {};
  // An id that names a file of the data folder (settings.json, say) leads through that file to
  // the project record: it names no project either.
  if (const auto* io = project.error().get_if<store::StoreError::Io>();
      io != nullptr && io->source.code() == ENOTDIR) {
    return std::unexpected(ServiceError(store::StoreError::not_found()));
  }
  return std::unexpected(ServiceError(std::move(project).error()));
}

std::expected<ProjectHold, ServiceError> hold_existing_project(const Services& services,
                                                               std::string_view project_id) {
  ProjectHold hold(services);
  TESSEL_TRY_VOID(require_existing_project(services.repositories(), project_id));
  return hold;
}

}  // namespace tessel::service
