#include "commands/links/links_api.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "command/api_outcome.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/service/external_link.hpp"
#include "tessel/service/markdown_files.hpp"

namespace tessel::links_api {
namespace {

constexpr std::array<std::string_view, 2> kMarkdownExtensions = {".md", ".markdown"};

std::expected<void, CommandError> hand_to(const osopen::Opener& opener, std::string_view target) {
  return osopen::open_with(opener, target);
}

}  // namespace

std::expected<void, CommandError> open_url(std::string url, const osopen::Opener& opener) {
  auto canonical = service::external_link::check_web_address(url);
  if (!canonical) return std::unexpected(std::move(canonical).error());
  return hand_to(opener, *canonical);
}

std::expected<void, CommandError> open_link(std::string url, const osopen::Opener& opener) {
  auto checked = service::external_link::check_external_link(url);
  if (!checked) return checked;
  return hand_to(opener, url);
}

std::expected<void, CommandError> open_markdown_file(file::FileSystem& file_system,
                                                     std::string path,
                                                     const osopen::Opener& opener) {
  auto checked = service::markdown_files::check(file_system, path);
  if (!checked) return checked;
  return hand_to(opener, path);
}

std::expected<std::string, CommandError> read_markdown_file(file::FileSystem& file_system,
                                                            std::string path) {
  return service::markdown_files::read(file_system, path);
}

std::vector<std::string> markdown_filter() {
  std::vector<std::string> extensions;
  for (std::string_view extension : kMarkdownExtensions) {
    while (extension.starts_with('.')) extension.remove_prefix(1);
    std::string upper(extension);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    extensions.emplace_back(extension);
    extensions.push_back(std::move(upper));
  }
  return extensions;
}

std::expected<void, CommandError> reveal_folder(file::FileSystem& file_system, std::string path,
                                                const osopen::Opener& opener) {
  if (!gocompat::PathRule::Unix.is_abs(path)) {
    return std::unexpected(CommandError::refused(
        fmt::format("the folder is not a full path: {}", gocompat::quote(path))));
  }
  const auto status = file_system.status(path, file::Links::kFollow);
  if (!status) {
    if (status.error().is_not_found()) {
      return std::unexpected(CommandError::refused(fmt::format("folder not found: {}", path)));
    }
    return std::unexpected(
        CommandError::refused(fmt::format("cannot read {}", path), status.error()));
  }
  if (status->type != file::FileType::kFolder) {
    return std::unexpected(CommandError::refused(fmt::format("not a folder: {}", path)));
  }
  return hand_to(opener, path);
}

}  // namespace tessel::links_api
