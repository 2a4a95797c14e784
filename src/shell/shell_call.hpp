// The shell's own operations that the page may call, under the names "shell|emit",
// "shell|emit_to", "shell|listen", "shell|unlisten", "shell|set_window_background_color",
// "shell|set_webview_background_color", "shell|close_window", and the two that hand the page
// files from other programs, "shell|read_clipboard_files" and "shell|take_dropped_files": each
// call read from its name and JSON arguments, with the rejection text of every call that is not
// one of them or not well formed, and the grant that limits them to the app's own page in the
// window "main". Needs no display.
#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "config/app_config.hpp"

namespace tessel::shell {

inline constexpr std::string_view kShellCallPrefix = "shell|";

// The text that refuses a shell operation to anything but the app's own page in the window "main"
// (another origin, another frame, another script world, another window).
inline constexpr const char* kShellGrantRefusal =
    "shell operations are allowed only to Tessel's own page in its main window";

// Sends the JSON value `payload_json` to the listeners of `event`: those of the window named
// `target`, or every listener when `target` is empty.
struct EmitCall {
  std::string target;
  std::string event;
  std::string payload_json;
};

// Registers the page's channel `channel` as a listener of `event`.
struct ListenCall {
  std::string event;
  std::uint32_t channel = 0;
};

// Removes the listener `id` of `event`.
struct UnlistenCall {
  std::string event;
  std::int32_t id = 0;
};

struct WindowBackgroundCall {
  config::Rgb colour;
};

struct WebViewBackgroundCall {
  config::Rgb colour;
};

// Stores the files the clipboard holds (copied files, or a picture) in the project. A paste the
// page took at its key (`paste_otherwise`) is handed to the web view's own paste when the
// clipboard holds no files after all, so that its text still pastes as the editor would.
struct ClipboardFilesCall {
  std::string project_id;
  std::uint32_t channel = 0;  // hears the outcomes in pieces as the files are stored
  bool paste_otherwise = false;
};

// Stores the files of the drop the shell announced as `drop` in the project.
struct DroppedFilesCall {
  std::uint32_t drop = 0;
  std::string project_id;
  std::uint32_t channel = 0;  // hears the outcomes in pieces as the files are stored
};

// Closes the window as its close button does: the page is asked first, and may keep it open.
struct CloseWindowCall {};

using ShellCall =
    std::variant<EmitCall, ListenCall, UnlistenCall, WindowBackgroundCall, WebViewBackgroundCall,
                 ClipboardFilesCall, DroppedFilesCall, CloseWindowCall>;

// Whether `name` is in the shell's reserved namespace ("shell|...").
[[nodiscard]] bool is_shell_call(std::string_view name);

// Returns the call `name` with `arguments` (a JSON object) and, for an emit, the payload as the
// JSON text the page wrote (kept as written, so its keys keep their order; empty for none): the
// event names must not be empty, a listener's handler is a channel reference, a colour is
// "#RRGGBB"; a name outside these is refused with "the page may not use the shell operation
// `{name}`".
[[nodiscard]] std::expected<ShellCall, std::string> read_shell_call(std::string_view name,
                                                                    const nlohmann::json& arguments,
                                                                    std::string_view payload_json);

// Returns the colour written "#RRGGBB" (hexadecimal digits of either case), or
// "invalid colour {text}: expected #RRGGBB".
[[nodiscard]] std::expected<config::Rgb, std::string> parse_colour(std::string_view text);

// Returns whether the page at `page_uri` in the window labelled `window_label` holds the grant of
// the shell operations, or kShellGrantRefusal.
[[nodiscard]] std::expected<void, std::string> check_shell_grant(std::string_view window_label,
                                                                 const char* page_uri);

}  // namespace tessel::shell
