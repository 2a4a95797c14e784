// Where the settings live: the folder "Library/Application Support/hearthdesk" under the user's
// home folder, on every platform, so that a data folder moves between machines unchanged, and the
// file "settings.json" in it. Both are found once at start-up and never change.
#pragma once

#include <string>
#include <string_view>

namespace tessel::settings {

struct Locations {
  std::string settings_file;  // the settings folder joined with "settings.json"
  std::string dir;            // the settings folder

  // Returns the locations under the home folder named by HOME, taken byte for byte; an unset
  // HOME counts as empty, which leaves the relative folder "Library/Application
  // Support/hearthdesk".
  static Locations from_env();
  // Returns the locations under `home` (joined and cleaned lexically; an empty home drops out).
  static Locations under_home(std::string_view home);

  // Returns the settings folder with "-backups" appended: a sibling of the settings folder.
  std::string default_backups_dir() const;

  bool operator==(const Locations&) const = default;
};

}  // namespace tessel::settings
