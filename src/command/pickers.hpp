// The two picker operations every picker command goes through: one existing file, or one folder.
// Cancelling is not a failure: a file picker gives no path, a folder picker the empty text.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "command/native_pickers.hpp"

namespace tessel::commands {

// Asks the person for one existing file; returns its path (bytes as the system gives them), none
// when cancelled, or the picker's error (also for a choice that is not a local file).
[[nodiscard]] std::expected<std::optional<std::string>, PickerError> pick_file_titled(
    AppHandle& app, std::string title, std::optional<FileFilter> filter);

// Asks the person for one folder; returns its path as text (invalid UTF-8 replaced by U+FFFD),
// the empty text when cancelled, or the picker's error.
[[nodiscard]] std::expected<std::string, PickerError> pick_folder_titled(AppHandle& app,
                                                                         std::string title);

// Returns the local path that a location names: a path unchanged, a "file:" URI decoded; a URI of
// anything else is the picker error "{uri} is not a local file".
[[nodiscard]] std::expected<std::string, PickerError> local_path(const PickedLocation& location);

// Returns `bytes` as text with every invalid UTF-8 sequence replaced by one U+FFFD.
[[nodiscard]] std::string path_text(const std::string& bytes);

}  // namespace tessel::commands
