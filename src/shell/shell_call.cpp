/*
 * Turns a page's call to a shell operation into one of the ShellCall alternatives, or into a text
 * that says why it was refused. read_shell_call chooses by the name after the prefix, reads the
 * arguments one by one through small helpers and returns the first error it meets, so a partly
 * read call never gets out. Nothing is carried out here. check_shell_grant looks at the asking
 * window and page instead; read_shell_call does not call it, so a caller needs both.
 */
#include "shell/shell_call.hpp"

#include <fmt/format.h>

#include <utility>

#include "command/arguments.hpp"
#include "command/channel.hpp"
#include "command/channel_json.hpp"
#include "tessel/gocompat/quote.hpp"

namespace tessel::shell {
namespace {

// The label of the only window that holds the grant.
constexpr std::string_view kGrantedWindow = "main";

using Arguments = CommandArguments;

std::expected<std::string, std::string> read_event(const Arguments& arguments,
                                                   std::string_view name) {
  auto event = read_argument<std::string>(arguments, name, "event");
  // An error from read_argument, such as for a missing name, is returned unchanged at the end;
  // only a name that was read and is empty gets the message below.
  if (event && event->empty()) {
    return std::unexpected(invalid_args("event", name, "an event name cannot be empty"));
  }
  return event;
}

// Returns the payload's text once it is known to be one JSON value within the nesting limit, so
// that it can stand as a value inside the event's own JSON.
std::expected<std::string, std::string> read_payload(std::string_view payload_json) {
  // An event sent without a payload carries JSON null, as empty text would leave a hole in the
  // event's own JSON.
  if (payload_json.empty()) return "null";
  // The parse serves only as a check. The page's original text is what is returned, so its number
  // spelling and key order stay as they were sent.
  auto parsed = parse_channel_json(payload_json);
  if (!parsed) return std::unexpected(std::move(parsed).error());
  return std::string(payload_json);
}

std::expected<config::Rgb, std::string> read_colour(const Arguments& arguments,
                                                    std::string_view name) {
  // Two things can fail: the argument itself, whose error passes through, and the colour text,
  // whose error is wrapped with the argument's and operation's names.
  auto text = read_argument<std::string>(arguments, name, "color");
  if (!text) return std::unexpected(std::move(text).error());
  auto colour = parse_colour(*text);
  if (!colour) return std::unexpected(invalid_args("color", name, colour.error()));
  return colour;
}

// The channel a paste's or drop's outcomes are handed to as they are stored.
std::expected<std::uint32_t, std::string> read_files_channel(const Arguments& arguments,
                                                             std::string_view name) {
  auto handler = read_argument<std::string>(arguments, name, "onFiles");
  if (!handler) return std::unexpected(std::move(handler).error());
  // The page names its channel by a reference string; the number parsed from it is what the call
  // carries.
  auto channel = parse_channel_reference(*handler);
  if (!channel) return std::unexpected(invalid_args("onFiles", name, channel.error()));
  return channel;
}

// Returns the digit's value, 0 to 15, or -1 for any other character: 'b' and 'B' both give 11, 'g'
// gives -1.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool is_shell_call(std::string_view name) { return name.starts_with(kShellCallPrefix); }

std::expected<config::Rgb, std::string> parse_colour(std::string_view text) {
  std::uint8_t bytes[3] = {};
  // The length is tested first, so front() is never called on an empty text and the indexes 1 to 6
  // used below exist.
  bool valid = text.size() == 7 && text.front() == '#';
  for (std::size_t i = 0; valid && i < 3; ++i) {
    // Pair i sits at positions 1 + 2i and 2 + 2i. For "#1E90FF" the pairs are 1E, 90 and FF,
    // giving 1 * 16 + 14 = 30, then 144 and 255.
    const int high = hex_digit(text[1 + 2 * i]);
    const int low = hex_digit(text[2 + 2 * i]);
    valid = high >= 0 && low >= 0;
    // A bad digit still stores a number here, but `valid` is false by then: the loop stops and the
    // bytes are not returned.
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  if (!valid) {
    return std::unexpected(
        fmt::format("invalid colour {}: expected #RRGGBB", gocompat::quote(text)));
  }
  return config::Rgb{bytes[0], bytes[1], bytes[2]};
}

std::expected<ShellCall, std::string> read_shell_call(std::string_view name,
                                                      const nlohmann::json& json,
                                                      std::string_view payload_json) {
  const Arguments arguments = json;
  // A name without the prefix gives an empty operation, which matches none of the cases and ends
  // in the refusal at the bottom.
  const std::string_view operation =
      is_shell_call(name) ? name.substr(kShellCallPrefix.size()) : std::string_view();
  // Both forms share this path; for "emit" the target keeps its default. The payload comes from
  // `payload_json`, not from the arguments, and is read last, after the names have passed.
  if (operation == "emit" || operation == "emit_to") {
    EmitCall call;
    if (operation == "emit_to") {
      auto target = read_argument<std::string>(arguments, name, "target");
      if (!target) return std::unexpected(std::move(target).error());
      call.target = std::move(*target);
    }
    auto event = read_event(arguments, name);
    if (!event) return std::unexpected(std::move(event).error());
    call.event = std::move(*event);
    auto payload = read_payload(payload_json);
    if (!payload) return std::unexpected(std::move(payload).error());
    call.payload_json = std::move(*payload);
    return call;
  }
  if (operation == "listen") {
    auto event = read_event(arguments, name);
    if (!event) return std::unexpected(std::move(event).error());
    auto handler = read_argument<std::string>(arguments, name, "handler");
    if (!handler) return std::unexpected(std::move(handler).error());
    // The reference is parsed now, so a malformed handler is refused under its argument name
    // before a ListenCall exists.
    auto channel = parse_channel_reference(*handler);
    if (!channel) return std::unexpected(invalid_args("handler", name, channel.error()));
    return ListenCall{std::move(*event), *channel};
  }
  if (operation == "unlisten") {
    auto event = read_event(arguments, name);
    if (!event) return std::unexpected(std::move(event).error());
    auto id = read_argument<std::int32_t>(arguments, name, "id");
    if (!id) return std::unexpected(std::move(id).error());
    return UnlistenCall{std::move(*event), *id};
  }
  if (operation == "set_window_background_color") {
    auto colour = read_colour(arguments, name);
    if (!colour) return std::unexpected(std::move(colour).error());
    return WindowBackgroundCall{*colour};
  }
  if (operation == "set_webview_background_color") {
    auto colour = read_colour(arguments, name);
    if (!colour) return std::unexpected(std::move(colour).error());
    return WebViewBackgroundCall{*colour};
  }
  // Both operations take the same arguments and give the same call; the last field alone tells
  // them apart, true for the paste.
  if (operation == "read_clipboard_files" || operation == "paste_clipboard_files") {
    auto project = read_argument<std::string>(arguments, name, "projectId");
    if (!project) return std::unexpected(std::move(project).error());
    auto channel = read_files_channel(arguments, name);
    if (!channel) return std::unexpected(std::move(channel).error());
    return ClipboardFilesCall{std::move(*project), *channel, operation == "paste_clipboard_files"};
  }
  if (operation == "take_dropped_files") {
    auto drop = read_argument<std::int32_t>(arguments, name, "drop");
    if (!drop) return std::unexpected(std::move(drop).error());
    auto project = read_argument<std::string>(arguments, name, "projectId");
    if (!project) return std::unexpected(std::move(project).error());
    auto channel = read_files_channel(arguments, name);
    if (!channel) return std::unexpected(std::move(channel).error());
    // Zero and negative numbers become 0. A plain cast would wrap instead, turning -1 into
    // 4294967295, while a drop of 7 stays 7.
    return DroppedFilesCall{*drop > 0 ? static_cast<std::uint32_t>(*drop) : 0, std::move(*project),
                            *channel};
  }
  if (operation == "close_window") return CloseWindowCall{};
  // The message carries the full name as the page gave it, so a name without the prefix can be
  // recognised too.
  return std::unexpected(fmt::format("the page may not use the shell operation `{}`", name));
}

std::expected<void, std::string> check_shell_grant(std::string_view window_label,
                                                   const char* page_uri) {
  // The null test has to stand before the origin test, because building a string_view from a null
  // pointer is undefined behaviour.
  if (window_label != kGrantedWindow || page_uri == nullptr ||
      !std::string_view(page_uri).starts_with(config::kAppOrigin)) {
    return std::unexpected(kShellGrantRefusal);
  }
  return {};
}

}  // namespace tessel::shell
