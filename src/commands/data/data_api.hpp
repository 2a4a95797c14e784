// The whole-workspace data operations: seeding the two demonstration projects and purging every
// project and task, both straight through the record stores.
#pragma once

#include <expected>
#include <string>

#include "app/app_state.hpp"
#include "command/command_error.hpp"

namespace tessel::data_api {

// Removes every task, then every project folder with all it holds; reminders, statuses, task
// groups, the settings and the safety backups stay. A task that cannot be removed stops the purge
// before any project is touched; a project folder that cannot be removed does not stop the others,
// and the first such failure is reported once all were tried.
[[nodiscard]] std::expected<void, CommandError> purge_all_data(const state::AppState& state);

// Writes the two demonstration projects with all their records, every date whole days from the
// clock's one reading; a second run rewrites them. Records written before a failure stay.
[[nodiscard]] std::expected<void, CommandError> seed_demo_data(const state::AppState& state);

}  // namespace tessel::data_api
