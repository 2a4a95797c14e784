// The settings operations behind the settings commands. Readers load settings.json afresh, fill
// the defaults in memory and never write; every change is one locked load-change-save of the file
// that touches only its own keys, and a refused word writes nothing. The Atlassian tokens never
// leave in the clear: the page sees a placeholder for a token that is set, and saving that
// placeholder back keeps the stored token.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "command/native_pickers.hpp"
#include "tessel/dto/settings.hpp"

namespace tessel::settings_api {

using dto::settings::DueWindowsDto;
using dto::settings::OverviewFiltersDto;
using dto::settings::SettingsInfoDto;

// Returns the settings with defaults, the settings folder and file, and the data folder in use.
[[nodiscard]] std::expected<SettingsInfoDto, CommandError> get_info(const state::AppState& state);

// Stores the data folder exactly as sent; it takes effect at the next start.
[[nodiscard]] std::expected<void, CommandError> save_config(const state::AppState& state,
                                                            std::string json_data_dir);

// Stores the e-mail address and the two tokens as sent; a token sent as the page's placeholder
// keeps the stored token.
[[nodiscard]] std::expected<void, CommandError> save_atlassian_config(const state::AppState& state,
                                                                      std::string email,
                                                                      std::string jira_token,
                                                                      std::string confluence_token);

// Asks for one folder with the title "Select data directory"; the empty text when the person
// cancels.
[[nodiscard]] std::expected<std::string, CommandError> pick_folder(AppHandle& app);

// Returns the overview filters; a filter word that is unset or outside its set reads as "all".
[[nodiscard]] std::expected<OverviewFiltersDto, CommandError> get_overview_filters(
    const state::AppState& state);

// Checks the priority filter, then the resource type (each "all" when empty), then stores them
// with the project filter as sent.
[[nodiscard]] std::expected<void, CommandError> save_overview_filters(const state::AppState& state,
                                                                      std::string project_filter,
                                                                      std::string resource_type,
                                                                      std::string priority_filter);

// Returns the look-ahead windows: 7 for a stored 0 or less, at most 2147483647.
[[nodiscard]] std::expected<DueWindowsDto, CommandError> get_due_windows(
    const state::AppState& state);

// Stores the two windows exactly as sent, zero and negative values included.
[[nodiscard]] std::expected<void, CommandError> save_due_windows(const state::AppState& state,
                                                                 std::int32_t reminder_days,
                                                                 std::int32_t deadline_days);

// Returns the reminder panel's project as stored ("" when never set).
[[nodiscard]] std::expected<std::string, CommandError> get_reminder_panel_project(
    const state::AppState& state);

// Stores the reminder panel's project as sent (not looked up).
[[nodiscard]] std::expected<void, CommandError> save_reminder_panel_project(
    const state::AppState& state, std::string project_id);

// Returns the stored theme when it is one of the three theme words, else "default".
[[nodiscard]] std::expected<std::string, CommandError> get_theme(const state::AppState& state);

// Stores the theme named exactly by `name`; any other name is refused with
// "unknown theme {quoted name}".
[[nodiscard]] std::expected<void, CommandError> set_theme(const state::AppState& state,
                                                          std::string name);

}  // namespace tessel::settings_api
