#include "commands/links/links_commands.hpp"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "command/pickers.hpp"
#include "commands/links/links_api.hpp"
#include "tessel/osopen/opener.hpp"

namespace tessel::commands::links {
namespace {

std::expected<void, CommandError> reveal_folder(state::AppState& state, std::string path) {
  return links_api::reveal_folder(state.file_system(), std::move(path), osopen::Opener::for_os());
}

std::expected<void, CommandError> open_url(std::string url) {
  return links_api::open_url(std::move(url), osopen::Opener::for_os());
}

std::expected<std::string, CommandError> pick_markdown_file(AppHandle& app) {
  auto path = commands::pick_file_titled(
      app, "Link a markdown file",
      FileFilter{.name = "Markdown", .extensions = links_api::markdown_filter()});
  if (!path) return std::unexpected(std::move(path).error());
  return *path ? commands::path_text(**path) : std::string();
}

std::expected<std::string, CommandError> read_markdown_file(state::AppState& state,
                                                            std::string path) {
  return links_api::read_markdown_file(state.file_system(), std::move(path));
}

std::expected<void, CommandError> open_markdown_file(state::AppState& state, std::string path) {
  return links_api::open_markdown_file(state.file_system(), std::move(path),
                                       osopen::Opener::for_os());
}

std::expected<void, CommandError> open_link(std::string url) {
  return links_api::open_link(std::move(url), osopen::Opener::for_os());
}

}  // namespace

std::span<const CommandDeclaration> shell_commands() {
  static constexpr CommandDeclaration kCommands[] = {
      command<&reveal_folder>("reveal_folder", {"path"}).without_records(),
      command<&open_url>("open_url", {"url"}).without_records(),
  };
  return kCommands;
}

std::span<const CommandDeclaration> file_commands() {
  static constexpr CommandDeclaration kCommands[] = {
      command<&pick_markdown_file>("pick_markdown_file", {})
          .without_records()
          .documented(" A native file picker on markdown files, with the earlier generation's "
                      "title and filter;\n"
                      " the empty text when cancelled, as the earlier generation answered."),
      command<&read_markdown_file>("read_markdown_file", {"path"}).without_records(),
      command<&open_markdown_file>("open_markdown_file", {"path"}).without_records(),
      command<&open_link>("open_link", {"url"}).without_records(),
  };
  return kCommands;
}

}  // namespace tessel::commands::links
