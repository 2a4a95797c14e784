#include "commands/links/links_api.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "command/api_outcome.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/url.hpp"
#include "tessel/service/external_link.hpp"
#include "tessel/service/markdown_files.hpp"

namespace tessel::links_api {
namespace {

constexpr std::array<std::string_view, 4> kRefusedSchemes = {"ftp", "data", "file", "javascript"};
constexpr std::u32string_view kShellCharacters = U";|`$\\<>*{}[]()~! \t\n\r";
constexpr std::array<std::string_view, 2> kMarkdownExtensions = {".md", ".markdown"};

bool is_control(char32_t c) { return c < 0x20 && c != U'\t'; }

bool is_shell_character(char32_t c) {
  return kShellCharacters.find(c) != std::u32string_view::npos;
}

bool is_invisible(char32_t c) {
  return c < 0x20 || c == 0x7F || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// Returns whether any character of `text` is one that `matches` picks.
template <typename Predicate>
bool any_character(std::string_view text, Predicate matches) {
  while (!text.empty()) {
    const base::utf8::Decoded decoded = base::utf8::decode(text);
    if (matches(decoded.code_point)) return true;
    text.remove_prefix(decoded.length);
  }
  return false;
}

std::expected<void, std::string> hand_to(const osopen::Opener& opener, std::string_view target) {
  return or_message(osopen::open_with(opener, target));
}

}  // namespace

std::expected<void, std::string> open_url(std::string url, const osopen::Opener& opener) {
  if (url.find('\0') != std::string::npos) {
    return std::unexpected(std::string("null bytes not allowed in URL"));
  }
  const auto parsed = gocompat::url::GoUrl::parse(url);
  if (!parsed) return std::unexpected("invalid URL format: " + parsed.error().display());
  const std::string& scheme = parsed->scheme;
  if (scheme.empty() ||
      std::find(kRefusedSchemes.begin(), kRefusedSchemes.end(), scheme) != kRefusedSchemes.end()) {
    return std::unexpected(std::string("scheme not allowed"));
  }
  if ((scheme == "http" || scheme == "https") && parsed->host.empty()) {
    return std::unexpected(fmt::format("missing host for {} URL", scheme));
  }
  const std::string canonical = parsed->to_go_string();
  if (any_character(canonical, is_control)) {
    return std::unexpected(std::string("control character not allowed"));
  }
  if (any_character(canonical, is_shell_character)) {
    return std::unexpected(std::string("shell metacharacters not allowed"));
  }
  if (any_character(canonical, is_invisible)) {
    return std::unexpected(std::string("unicode dangerous characters not allowed"));
  }
  return hand_to(opener, canonical);
}

std::expected<void, std::string> open_link(std::string url, const osopen::Opener& opener) {
  auto checked = or_message(service::external_link::check_external_link(url));
  if (!checked) return checked;
  return hand_to(opener, url);
}

std::expected<void, std::string> open_markdown_file(file::FileSystem& file_system, std::string path,
                                                    const osopen::Opener& opener) {
  auto checked = or_message(service::markdown_files::check(file_system, path));
  if (!checked) return checked;
  return hand_to(opener, path);
}

std::expected<std::string, std::string> read_markdown_file(file::FileSystem& file_system,
                                                           std::string path) {
  return or_message(service::markdown_files::read(file_system, path));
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

std::expected<void, std::string> reveal_folder(file::FileSystem& file_system, std::string path,
                                               const osopen::Opener& opener) {
  if (!gocompat::PathRule::Unix.is_abs(path)) {
    return std::unexpected(fmt::format("the folder is not a full path: {}", gocompat::quote(path)));
  }
  const auto status = file_system.status(path, file::Links::kFollow);
  if (!status) {
    if (status.error().is_not_found()) {
      return std::unexpected(fmt::format("folder not found: {}", path));
    }
    return std::unexpected(fmt::format("cannot read {}: {}", path, status.error().display()));
  }
  if (status->type != file::FileType::kFolder) {
    return std::unexpected(fmt::format("not a folder: {}", path));
  }
  return hand_to(opener, path);
}

}  // namespace tessel::links_api
