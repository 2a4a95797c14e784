/*
 * Derives the settings paths from a home folder by joining text, without looking at the disk.
 */
#include "tessel/settings/locations.hpp"

#include <cstdlib>

#include "tessel/gocompat/filepath.hpp"

namespace tessel::settings {

Locations Locations::from_env() {
  const char* home = std::getenv("HOME");
  // getenv gives null for an unset variable, which a string_view cannot be built from.
  return under_home(home == nullptr ? std::string_view() : std::string_view(home));
}

Locations Locations::under_home(std::string_view home) {
  std::string dir =
      gocompat::filepath::join({home, "Library", "Application Support", "hearthdesk"});
  std::string settings_file = gocompat::filepath::join({dir, "settings.json"});
  return Locations{std::move(settings_file), std::move(dir)};
}

// A suffix on the folder's name puts the backups beside the settings folder, not inside it.
std::string Locations::default_backups_dir() const { return dir + "-backups"; }

}  // namespace tessel::settings
