// The settings as the page receives them: the whole settings file (`ConfigDto`), the overview
// filters, the look-ahead windows, and the settings with the folders in play (`SettingsInfoDto`).
// The Atlassian tokens never travel to the page: a token that is set is sent as
// kTokenPlaceholder and an unset one as "", and a settings save that receives the placeholder
// back keeps the stored token.
#pragma once

#include <cstdint>
#include <string_view>

#include "tessel/dto/page_values.hpp"
#include "tessel/settings/config.hpp"

namespace tessel::dto::settings {

// What the page receives in place of a stored token.
using tessel::settings::kTokenPlaceholder;

struct OverviewFiltersDto {
  Text project_filter;  // "" for all projects
  Text resource_type;
  Text priority_filter;

  static OverviewFiltersDto from(const ::tessel::settings::OverviewFilters& filters);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("projectFilter", &OverviewFiltersDto::project_filter),
        field("resourceType", &OverviewFiltersDto::resource_type),
        field("priorityFilter", &OverviewFiltersDto::priority_filter));
  }
};

struct DueWindowsDto {
  std::int32_t reminder_days = 0;
  std::int32_t deadline_days = 0;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("reminderDays", &DueWindowsDto::reminder_days),
                                         field("deadlineDays", &DueWindowsDto::deadline_days));
  }
};

struct ConfigDto {
  Text json_data_dir;
  Text attachments_dir;
  Text backups_dir;
  Text atlassian_email;
  Text atlassian_jira_token;        // kTokenPlaceholder or ""
  Text atlassian_confluence_token;  // kTokenPlaceholder or ""
  OverviewFiltersDto overview_filters;
  Text reminder_panel_project;
  DueWindowsDto due_windows;
  std::int32_t data_version = 0;
  Text theme;  // the stored word, not resolved

  // Returns the page's copy of `config`, which stays untouched: texts as stored but the tokens,
  // and the windows and the data version saturated to the 32-bit range.
  static ConfigDto from(const ::tessel::settings::Config& config);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("jsonDataDir", &ConfigDto::json_data_dir),
        field("attachmentsDir", &ConfigDto::attachments_dir),
        field("backupsDir", &ConfigDto::backups_dir),
        field("atlassianEmail", &ConfigDto::atlassian_email),
        field("atlassianJiraToken", &ConfigDto::atlassian_jira_token),
        field("atlassianConfluenceToken", &ConfigDto::atlassian_confluence_token),
        field("overviewFilters", &ConfigDto::overview_filters),
        field("reminderPanelProject", &ConfigDto::reminder_panel_project),
        field("dueWindows", &ConfigDto::due_windows),
        field("dataVersion", &ConfigDto::data_version), field("theme", &ConfigDto::theme));
  }
};

struct SettingsInfoDto {
  ConfigDto config;       // after the defaults were applied in memory
  Text default_json_dir;  // the settings folder, the default data folder
  Text config_path;       // the settings file
  Text current_data_dir;  // the data folder opened at start

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("config", &SettingsInfoDto::config),
        field("defaultJsonDir", &SettingsInfoDto::default_json_dir),
        field("configPath", &SettingsInfoDto::config_path),
        field("currentDataDir", &SettingsInfoDto::current_data_dir));
  }
};

// Returns `value` narrowed to the signed 32-bit range by saturation.
std::int32_t saturate_to_i32(std::int64_t value);

}  // namespace tessel::dto::settings
