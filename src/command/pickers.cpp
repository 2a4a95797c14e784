/*
 * Asks the shell's picker for a location and turns the answer into a local path. Both picker
 * functions block in pick() and then tell an error, a cancelled choice and a location apart, in
 * that order; the location goes through local_path. A choice that is not a local file fails with
 * the same error type as the picker itself, so callers handle one kind of failure.
 */
#include "command/pickers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/url.hpp"

namespace tessel::commands {
std::expected<std::string, PickerError> local_path(const PickedLocation& location) {
  if (location.form == PickedLocation::Form::kPath) return location.value;
  std::string_view uri = location.value;
  constexpr std::string_view kFileScheme = "file://";
  // The size test comes first because std::equal reads as many characters of the URI as the scheme
  // has. The URI's side is lowered, so an upper-case scheme matches too.
  if (uri.size() >= kFileScheme.size() &&
      std::equal(kFileScheme.begin(), kFileScheme.end(), uri.begin(),
                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    std::string_view rest = uri.substr(kFileScheme.size());
    // The slash after the host is kept: "localhost/tmp/a%20b" becomes "/tmp/a%20b" and decodes to
    // "/tmp/a b". Another host stays in front and fails the next test.
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    // Tested before decoding, so a raw '?' or '#' is refused while an escaped %3F becomes part of
    // the path.
    if (rest.starts_with('/') && rest.find_first_of("?#") == std::string_view::npos) {
      auto path = gocompat::url::unescape(rest, gocompat::url::EscapeMode::Path);
      // A decoded %00 would end the path early in system calls that take C strings.
      if (path && path->find('\0') == std::string::npos) return std::move(*path);
    }
  }
  return std::unexpected(
      PickerError(fmt::format("{} is not a local file", path_text(location.value))));
}

std::string path_text(const std::string& bytes) {
  return base::utf8::replace_invalid_sequences(bytes);
}

std::expected<std::optional<std::string>, PickerError> pick_file_titled(
    AppHandle& app, std::string title, std::optional<FileFilter> filter) {
  auto location = app.pickers().pick(PickRequest{
      .kind = PickRequest::Kind::kFile, .title = std::move(title), .filter = std::move(filter)});
  if (!location) return std::unexpected(std::move(location).error());
  // The outer expected carries failure and the inner optional carries cancellation; both must be
  // tested before the double dereference below.
  if (!*location) return std::optional<std::string>();
  auto path = local_path(**location);
  if (!path) return std::unexpected(std::move(path).error());
  return std::optional<std::string>(std::move(*path));
}

std::expected<std::string, PickerError> pick_folder_titled(AppHandle& app, std::string title) {
  auto location = app.pickers().pick(PickRequest{
      .kind = PickRequest::Kind::kFolder, .title = std::move(title), .filter = std::nullopt});
  if (!location) return std::unexpected(std::move(location).error());
  if (!*location) return std::string();
  auto path = local_path(**location);
  if (!path) return std::unexpected(std::move(path).error());
  return path_text(*path);
}

}  // namespace tessel::commands
