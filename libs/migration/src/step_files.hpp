// The folders the steps share and the listing of the task files they walk.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "tessel/migration/context.hpp"
#include "tessel/migration/records.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration {

inline std::string folder_of(const Context& context, std::string_view name) {
  return store::fs::append_name(context.data_dir, name);
}

// Returns the record files of `folder` of the data folder in byte order; none when the folder
// does not exist.
inline std::expected<std::optional<std::vector<std::string>>, Error> files_of(
    const Context& context, std::string_view folder) {
  return records::record_files(*context.file_system, folder_of(context, folder));
}

}  // namespace tessel::migration
