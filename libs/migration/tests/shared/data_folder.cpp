/*
 * Walks a data folder recursively and maps each regular file's relative path to its content, so
 * that whole folders compare as plain maps; a folder that does not exist gives an empty map.
 */
#include "shared/data_folder.hpp"

#include <filesystem>

#include "support/temp_folder.hpp"

namespace tessel::migration::testing {

std::map<std::string, std::string> files_of(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(folder);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto& entry = *it;
    // A folder a restore replaced is being removed on a thread of its own meanwhile.
    if (it.depth() == 0 && entry.path().filename().string().starts_with(".tessel-replaced-")) {
      // Skipping the entry alone would still let the next increment descend into it.
      it.disable_recursion_pending();
      continue;
    }
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    files[std::filesystem::relative(entry.path(), folder).string()] =
        store::testing::read_file_or_missing(entry.path().string());
  }
  return files;
}

}  // namespace tessel::migration::testing
