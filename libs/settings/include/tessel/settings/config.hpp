// Config, the whole content of settings.json: where the data and the backups live, the Atlassian
// account, the page's remembered choices, the data-folder version and the theme. The file holds
// all eleven keys in the order declared here, nested records with all their keys, and nothing else;
// a key that is absent or null when read leaves the zero value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/settings/locations.hpp"

namespace tessel::settings {

// The overview page's filter choices.
struct OverviewFilters {
  std::string project_filter;
  std::string resource_type;    // a word of OverviewResourceType, or empty
  std::string priority_filter;  // a word of OverviewPriorityFilter, or empty

  bool operator==(const OverviewFilters&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("projectFilter", &OverviewFilters::project_filter),
        field("resourceType", &OverviewFilters::resource_type),
        field("priorityFilter", &OverviewFilters::priority_filter));
  }
};

// The look-ahead windows of reminders and deadlines, in days (readers take 0 or less as 7).
struct DueWindows {
  std::int64_t reminder_days = 0;
  std::int64_t deadline_days = 0;

  bool operator==(const DueWindows&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("reminderDays", &DueWindows::reminder_days),
                                         field("deadlineDays", &DueWindows::deadline_days));
  }
};

// What the page is shown in place of a stored Atlassian token, and may send back unchanged. Real
// API tokens are ASCII, so no token the user types can be mistaken for it.
inline constexpr std::string_view kTokenPlaceholder =
    "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

struct Config {
  std::string json_data_dir;    // the data folder; empty means the settings folder
  std::string attachments_dir;  // kept and reported, never interpreted
  std::string backups_dir;      // empty means Locations::default_backups_dir
  std::string atlassian_email;
  std::string atlassian_jira_token;        // a secret: never shown in a message
  std::string atlassian_confluence_token;  // a secret: never shown in a message
  OverviewFilters overview_filters;
  std::string reminder_panel_project;
  DueWindows due_windows;
  std::int64_t data_version = 0;  // 0 when no migration or restore has recorded one
  std::string theme;              // any text; Theme::resolve interprets it

  bool operator==(const Config&) const = default;

  // Fills the defaults in place: an empty data folder becomes the settings folder, an empty
  // backups folder the default backups folder, and a non-empty overview filter word outside its
  // set becomes "all". Returns whether anything changed; no other key is touched.
  bool apply_defaults(const Locations& locations);

  // Sets the Atlassian email and tokens as the page sent them. A token sent as kTokenPlaceholder
  // keeps the stored one, so that saving the settings form never stores the placeholder.
  void set_atlassian_credentials(std::string email, std::string jira_token,
                                 std::string confluence_token);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("jsonDataDir", &Config::json_data_dir),
        field("attachmentsDir", &Config::attachments_dir),
        field("backupsDir", &Config::backups_dir),
        field("atlassianEmail", &Config::atlassian_email),
        field("atlassianJiraToken", &Config::atlassian_jira_token),
        field("atlassianConfluenceToken", &Config::atlassian_confluence_token),
        field("overviewFilters", &Config::overview_filters),
        field("reminderPanelProject", &Config::reminder_panel_project),
        field("dueWindows", &Config::due_windows), field("dataVersion", &Config::data_version),
        field("theme", &Config::theme));
  }
};

}  // namespace tessel::settings
