// Small helpers of the settings tests: what a folder holds, and the texts of start-up warnings.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tessel/settings/error.hpp"

namespace tessel::settings::testing {

// Returns the names in `folder`, sorted; none when it does not exist.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the display texts of `warnings`, in order.
inline std::vector<std::string> texts(const std::vector<SettingsError>& warnings) {
  std::vector<std::string> out;
  for (const SettingsError& warning : warnings) out.push_back(warning.display());
  return out;
}

}  // namespace tessel::settings::testing
