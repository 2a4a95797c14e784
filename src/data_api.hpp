// The whole-workspace data operation behind purge_all_data: every task and every project folder
// goes, straight through the record stores.
#pragma once

#include <expected>
#include <string>

#include "state/app_state.hpp"

namespace tessel::data_api {

// Removes every task, then every project folder with all it holds; reminders, statuses, task
// groups, the settings and the safety backups stay. A task that cannot be removed stops the purge
// before any project is touched; a project folder that cannot be removed does not stop the others,
// and the first such failure is reported once all were tried.
[[nodiscard]] std::expected<void, std::string> purge_all_data(const state::AppState& state);

}  // namespace tessel::data_api
