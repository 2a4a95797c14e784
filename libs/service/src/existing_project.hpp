// Records kept in a project's folder are created only under a project that exists: a record
// filed under any other folder of the data folder (a backup folder, a global record folder, a
// file's name) would be seen by no listing, backup or purge.
#pragma once

#include <expected>
#include <string_view>

#include "tessel/service/error.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::service {

// Returns nothing when `project_id` names a stored project (one whose record does not decode
// still exists); "invalid id {quoted id}" for an id that can name no folder, and the store's
// "not found" when no project has the id.
[[nodiscard]] std::expected<void, ServiceError> require_existing_project(
    const store::Repositories& repositories, std::string_view project_id);

}  // namespace tessel::service
