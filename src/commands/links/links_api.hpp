// Handing links, Markdown files and folders to the desktop's opener, and reading a linked Markdown
// file. Each operation checks its target first and refuses with one text; only a target that
// passes reaches the opener, which starts its program directly with the target as its one
// argument and watches it for a short time. None of these touches the data folder or the settings;
// files and folders are examined through the state's file system.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "command/native_pickers.hpp"

namespace tessel::links_api {

// Opens the canonical text of `url` after these checks, in order, the first failing one giving
// the text: a NUL byte; a text the URL parser refuses; no scheme or one of "ftp", "data", "file",
// "javascript"; "http" or "https" without a host; then, on the canonical text, a control
// character, a shell metacharacter, an invisible or unusual space character.
[[nodiscard]] std::expected<void, CommandError> open_url(std::string url);

// Opens `url` unchanged when it is a web link with a host or a plain mail link.
[[nodiscard]] std::expected<void, CommandError> open_link(std::string url);

// Opens `path` unchanged when it is the full path of an existing Markdown file.
[[nodiscard]] std::expected<void, CommandError> open_markdown_file(state::AppState& state,
                                                                   std::string path);

// Returns the text of the Markdown file at `path` (at most 1,048,576 bytes), invalid UTF-8
// replaced by U+FFFD.
[[nodiscard]] std::expected<std::string, CommandError> read_markdown_file(state::AppState& state,
                                                                          std::string path);

// Returns the extensions offered by the Markdown file picker: "md", "MD", "markdown", "MARKDOWN".
[[nodiscard]] std::vector<std::string> markdown_filter();

// Asks for one Markdown file with the title "Link a markdown file" and markdown_filter(); returns
// its path as text, the empty text when the person cancels.
[[nodiscard]] std::expected<std::string, CommandError> pick_markdown_file(AppHandle& app);

// Opens `path` in the file browser when it is the full path of an existing folder (links
// followed); refuses anything else with "the folder is not a full path: {quoted path}",
// "folder not found: {path}", "not a folder: {path}" or "cannot read {path}: {cause}".
[[nodiscard]] std::expected<void, CommandError> reveal_folder(state::AppState& state,
                                                              std::string path);

}  // namespace tessel::links_api
