// Records kept in a project's folder are created only under a project that exists: a record
// filed under any other folder of the data folder (a backup folder, a global record folder, a
// file's name) would be seen by no listing, backup or purge. A create holds off the project's
// deletion from that check to its write, so that none is filed under a project as it goes.
#pragma once

#include <expected>
#include <shared_mutex>
#include <string_view>

#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::service {

// Holds the projects' lock shared until it is destroyed; a create within a create on the same
// thread holds nothing more, so that a deletion waiting in between cannot stall it.
class [[nodiscard]] ProjectHold {
 public:
  explicit ProjectHold(const Services& services);
  ProjectHold(ProjectHold&& other) noexcept;
  ProjectHold(const ProjectHold&) = delete;
  ProjectHold& operator=(const ProjectHold&) = delete;
  ProjectHold& operator=(ProjectHold&&) = delete;
  ~ProjectHold();

 private:
  std::shared_lock<std::shared_mutex> lock_;
  bool counted_ = true;
};

// Returns nothing when `project_id` names a stored project (one whose record does not decode
// still exists); "invalid id {quoted id}" for an id that can name no folder, and the store's
// "not found" when no project has the id.
[[nodiscard]] std::expected<void, ServiceError> require_existing_project(
    const store::Repositories& repositories, std::string_view project_id);

// The same, holding off the project's deletion from the check until the hold returned goes.
[[nodiscard]] std::expected<ProjectHold, ServiceError> hold_existing_project(
    const Services& services, std::string_view project_id);

}  // namespace tessel::service
