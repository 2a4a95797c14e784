// What a folder holds, for the attachment tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel::attachments::testing {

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

}  // namespace tessel::attachments::testing
