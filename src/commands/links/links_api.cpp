/*
 * Puts a check in front of hand_to, the one place here that calls the desktop's opener; a failed
 * check returns its error before anything is opened. Web addresses are opened in the form the
 * check returns, while links, Markdown files and folders are opened as the caller wrote them. The
 * Markdown picker and its filter stand apart from this path and open nothing.
 */
#include "commands/links/links_api.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "command/api_outcome.hpp"
#include "command/pickers.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/osopen/opener.hpp"
#include "tessel/service/external_link.hpp"
#include "tessel/service/markdown_files.hpp"

namespace tessel::links_api {
namespace {

// Lower case and with the dot; markdown_filter() derives the picker's spellings from these.
constexpr std::array<std::string_view, 2> kMarkdownExtensions = {".md", ".markdown"};

std::expected<void, CommandError> hand_to(std::string_view target) { return osopen::open(target); }

}  // namespace

std::expected<void, CommandError> open_url(std::string url) {
  auto canonical = service::external_link::check_web_address(url);
  if (!canonical) return std::unexpected(std::move(canonical).error());
  // The canonical text is opened, not `url`, so the opener gets the same text the check approved.
  return hand_to(*canonical);
}

std::expected<void, CommandError> open_link(std::string url) {
  auto checked = service::external_link::check_external_link(url);
  if (!checked) return checked;
  return hand_to(url);
}

std::expected<void, CommandError> open_markdown_file(state::AppState& state, std::string path) {
  auto checked = service::markdown_files::check(state.file_system(), path);
  if (!checked) return checked;
  return hand_to(path);
}

std::expected<std::string, CommandError> read_markdown_file(state::AppState& state,
                                                            std::string path) {
  return service::markdown_files::read(state.file_system(), path);
}

std::vector<std::string> markdown_filter() {
  std::vector<std::string> extensions;
  // Each extension gives two entries: ".markdown" loses its dot, then goes in as "markdown" and as
  // "MARKDOWN".
  for (std::string_view extension : kMarkdownExtensions) {
    while (extension.starts_with('.')) extension.remove_prefix(1);
    std::string upper(extension);
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    extensions.emplace_back(extension);
    extensions.push_back(std::move(upper));
  }
  return extensions;
}

std::expected<std::string, CommandError> pick_markdown_file(AppHandle& app) {
  auto path = commands::pick_file_titled(
      app, "Link a markdown file", FileFilter{.name = "Markdown", .extensions = markdown_filter()});
  // Only a failing picker is an error; a cancelled one passes this test with an empty inner value.
  if (!path) return std::unexpected(std::move(path).error());
  return *path ? commands::path_text(**path) : std::string();
}

std::expected<void, CommandError> reveal_folder(state::AppState& state, std::string path) {
  // Tested before the disk is touched: a relative path such as "notes" would depend on the
  // process's working folder.
  if (!gocompat::PathRule::Unix.is_abs(path)) {
    return std::unexpected(CommandError::refused(
        fmt::format("the folder is not a full path: {}", gocompat::quote(path))));
  }
  // Following links makes the type below that of the link's target, so a link to a folder is
  // accepted.
  const auto status = state.file_system().status(path, file::Links::kFollow);
  if (!status) {
    // Only a missing path is reported as not found; another failure, such as a denied permission,
    // does not prove absence and keeps its cause in the message.
    if (status.error().is_not_found()) {
      return std::unexpected(CommandError::refused(fmt::format("folder not found: {}", path)));
    }
    return std::unexpected(
        CommandError::refused(fmt::format("cannot read {}", path), status.error()));
  }
  // Existence is not enough, since a plain file has a status too.
  if (status->type != file::FileType::kFolder) {
    return std::unexpected(CommandError::refused(fmt::format("not a folder: {}", path)));
  }
  return hand_to(path);
}

}  // namespace tessel::links_api
