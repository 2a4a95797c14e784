// The settings file's safe replacement: which file a save replaces when the settings file is a
// symbolic link, and the write through a uniquely named temporary file beside it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/file/file_system.hpp"
#include "tessel/settings/error.hpp"

namespace tessel::settings {

// Returns the file that a save of `settings_file` replaces: its canonical path when it resolves;
// for a dangling symbolic link, the file its text names, a relative text read from the link's
// real folder as the system reads it; else `settings_file` itself.
[[nodiscard]] std::string save_target(file::FileSystem& file_system,
                                      std::string_view settings_file);

// Writes `bytes` to a new temporary file ".settings-{pid}-{time}-{attempt}.json" (mode 0600, at
// most 100 attempts) in `target`'s folder, created with its parents (mode 0700) when missing;
// syncs it, renames it over `target` and syncs the folder. `time` is the save's time as decimal
// nanoseconds. A temporary file is removed again when the rename did not happen.
[[nodiscard]] std::expected<void, SettingsError> replace_file(file::FileSystem& file_system,
                                                              std::string_view target,
                                                              std::string_view bytes,
                                                              std::string_view time);

}  // namespace tessel::settings
