/*
 * Makes the page's copy of the settings from the stored ones, which are left unchanged. Tokens
 * that are set are replaced by a placeholder and 64-bit numbers are narrowed to 32 bits, while the
 * other settings keep their values.
 */
#include "tessel/dto/settings.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace tessel::dto::settings {
namespace {

Text token_for_page(const std::string& token) {
  // The page learns whether a token is set but not its text; an empty token stays empty.
  return token.empty() ? Text() : Text(std::string(kTokenPlaceholder));
}

}  // namespace

std::int32_t saturate_to_i32(std::int64_t value) {
  // Clamping comes before the cast, so 3000000000 becomes 2147483647 instead of wrapping to a
  // negative number.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

OverviewFiltersDto OverviewFiltersDto::from(const ::tessel::settings::OverviewFilters& filters) {
  return {filters.project_filter, filters.resource_type, filters.priority_filter};
}

ConfigDto ConfigDto::from(const ::tessel::settings::Config& config) {
  ConfigDto copy;
  copy.json_data_dir = config.json_data_dir;
  copy.attachments_dir = config.attachments_dir;
  copy.backups_dir = config.backups_dir;
  copy.atlassian_email = config.atlassian_email;
  copy.atlassian_jira_token = token_for_page(config.atlassian_jira_token);
  copy.atlassian_confluence_token = token_for_page(config.atlassian_confluence_token);
  copy.overview_filters = OverviewFiltersDto::from(config.overview_filters);
  copy.reminder_panel_project = config.reminder_panel_project;
  copy.due_windows = {saturate_to_i32(config.due_windows.reminder_days),
                      saturate_to_i32(config.due_windows.deadline_days)};
  copy.data_version = saturate_to_i32(config.data_version);
  copy.theme = config.theme;
  return copy;
}

}  // namespace tessel::dto::settings
