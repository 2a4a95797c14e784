#include "shared/data_folder.hpp"

#include <filesystem>

#include "support/temp_folder.hpp"

namespace tessel::migration::testing {

std::map<std::string, std::string> files_of(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    files[std::filesystem::relative(entry.path(), folder).string()] =
        store::testing::read_file_or_missing(entry.path().string());
  }
  return files;
}

}  // namespace tessel::migration::testing
