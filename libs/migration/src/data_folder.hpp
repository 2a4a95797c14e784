// The restore's file-system work on the data folder, all of it relative to a handle of the data
// folder and without following a symbolic link anywhere below it: clearing the folder (keeping
// "_backup" and the settings file) and creating the files of the archive's entries.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tessel/file/descriptor.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// Removes every top-level entry of the data folder except "_backup" and the settings file: a
// folder with everything in it, anything else (a symbolic link included) as the entry itself.
// The whole listing is read before anything is removed; a missing data folder has nothing to
// clear, and an entry already gone counts as removed.
[[nodiscard]] std::expected<void, Error> clear_data_folder(const Context& context);

// Creates the files of a restore inside one data folder. Folders on the way are created 0700 and
// entered without following links; a symbolic link where a folder or the file should be fails
// with Error::Io rather than being followed.
class FolderWriter {
 public:
  FolderWriter(file::FileSystem& file_system, std::string data_dir)
      : file_system_(file_system), data_dir_(std::move(data_dir)) {}

  // Creates (or truncates) the file whose path relative to the data folder has the non-empty
  // `parts`, mode 0600, and returns it open for writing; `name` is that path as one text.
  [[nodiscard]] std::expected<file::Descriptor, Error> create_file(
      std::span<const std::string_view> parts, std::string_view name);

 private:
  // Returns the handle of the folder `parts` of the data folder, creating what is missing.
  std::expected<int, Error> folder(std::span<const std::string_view> parts);

  file::FileSystem& file_system_;
  std::string data_dir_;
  file::Descriptor root_;
  std::string cached_relative_;
  file::Descriptor cached_;
};

}  // namespace tessel::migration::backup
