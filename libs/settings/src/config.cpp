/*
 * Changes a settings record in place where outside values meet stored ones: credentials sent back
 * by a page, and the defaults filled in at start-up. Both methods touch only the record in memory;
 * the result of apply_defaults tells the caller whether there is anything to write back.
 */
#include "tessel/settings/config.hpp"

#include <utility>

#include "tessel/settings/overview.hpp"
#include "tessel/store/error.hpp"

namespace tessel::settings {

namespace {

// Returns the token to store for `sent`: the stored one when the page sent its placeholder back.
std::string token_to_store(std::string sent, std::string stored) {
  return sent == kTokenPlaceholder ? std::move(stored) : std::move(sent);
}

}  // namespace

void Config::set_atlassian_credentials(std::string email, std::string jira_token,
                                       std::string confluence_token) {
  atlassian_email = std::move(email);
  // The old token is moved into the call before the result is assigned, so reading and writing the
  // same field is well defined. An empty `jira_token` is not the placeholder and so clears the
  // stored one.
  atlassian_jira_token = token_to_store(std::move(jira_token), std::move(atlassian_jira_token));
  atlassian_confluence_token =
      token_to_store(std::move(confluence_token), std::move(atlassian_confluence_token));
}

bool Config::apply_defaults(const Locations& locations) {
  bool changed = false;
  if (json_data_dir.empty()) {
    json_data_dir = store::display_path(locations.dir);
    changed = true;
  }
  if (backups_dir.empty()) {
    backups_dir = store::display_path(locations.default_backups_dir());
    changed = true;
  }
  std::string& resource_type = overview_filters.resource_type;
  // An empty word stays empty and does not count as a change; "Tasks" is outside the set and
  // becomes "all".
  if (!resource_type.empty() && !OverviewResourceType::parse(resource_type)) {
    resource_type = OverviewResourceType(OverviewResourceType::kAll).word();
    changed = true;
  }
  std::string& priority_filter = overview_filters.priority_filter;
  if (!priority_filter.empty() && !OverviewPriorityFilter::parse(priority_filter)) {
    priority_filter = OverviewPriorityFilter::all().word();
    changed = true;
  }
  return changed;
}

}  // namespace tessel::settings
