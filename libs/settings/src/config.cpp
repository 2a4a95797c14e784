#include "tessel/settings/config.hpp"

#include "tessel/settings/overview.hpp"
#include "tessel/store/error.hpp"

namespace tessel::settings {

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
