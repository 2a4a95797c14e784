/*
 * Decides which links may be opened or kept. check_external_link admits http and https links that
 * have a host, and mailto links that only fill in a draft. check_web_address works the other way
 * round: it refuses a few schemes and then certain characters, and returns the address in
 * canonical form. A caller should go on with that returned text, as it is the text the character
 * checks ran on.
 */
#include "tessel/service/external_link.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"
#include "tessel/gocompat/url.hpp"

namespace tessel::service::external_link {
namespace {

constexpr std::array<std::string_view, 4> kRefusedSchemes = {"ftp", "data", "file", "javascript"};
constexpr std::u32string_view kShellCharacters = U";|`$\\<>*{}[]()~! \t\n\r";

// Leaves out the tab, which is_shell_character picks instead, so a tab is reported under that
// message.
bool is_control(char32_t c) { return c < 0x20 && c != U'\t'; }

bool is_shell_character(char32_t c) {
  return kShellCharacters.find(c) != std::u32string_view::npos;
}

// Besides control characters and unusual spaces, the ranges take in zero-width characters and
// direction marks (0x200B to 0x200F), line and paragraph separators and direction overrides
// (0x2028 to 0x202E), and the byte order mark (0xFEFF).
bool is_invisible(char32_t c) {
  return c < 0x20 || c == 0x7F || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// Returns whether any character of `text` is one that `matches` picks.
template <typename Predicate>
bool any_character(std::string_view text, Predicate matches) {
  // Goes by code points, not bytes. The loop ends only because decode gives a length of at least 1
  // for text that is not empty.
  while (!text.empty()) {
    const base::utf8::Decoded decoded = base::utf8::decode(text);
    if (matches(decoded.code_point)) return true;
    text.remove_prefix(decoded.length);
  }
  return false;
}

// In lower case, because check_mail_link lowers a key before looking it up here. A field outside
// the list, such as `attach`, refuses the link.
constexpr std::array<std::string_view, 6> kMailFields = {"to",      "cc",   "bcc",
                                                         "subject", "body", "in-reply-to"};

ServiceError refused(std::string_view reason, std::string_view link) {
  return ServiceError::invalid(fmt::format("{}: {}", reason, gocompat::quote(link)));
}

std::expected<void, ServiceError> check_mail_link(std::string_view link,
                                                  const gocompat::url::GoUrl& url) {
  // Percent escapes are refused outright, so a subject written as Hello%20there does not pass. The
  // mark "=?" opens an encoded word in a mail header, which would hide the text it stands for.
  if (link.find_first_of("#%") != std::string_view::npos ||
      link.find("=?") != std::string_view::npos) {
    return std::unexpected(refused("not a plain mail link", link));
  }
  const auto pairs = gocompat::url::parse_query(url.raw_query);
  if (!pairs) return std::unexpected(refused("not a mail link", link));
  for (const auto& [key, value] : *pairs) {
    // Only the comparison uses the lowered key: `Subject` passes, and a refusal quotes the key as
    // the link wrote it.
    const std::string lowered = gocompat::strings::to_lower(key);
    if (std::find(kMailFields.begin(), kMailFields.end(), lowered) == kMailFields.end()) {
      return std::unexpected(refused(
          fmt::format("a mail link may only fill in a draft, not {}", gocompat::quote(key)), link));
    }
  }
  return {};
}

}  // namespace

std::expected<void, ServiceError> check_external_link(std::string_view link) {
  const auto url = gocompat::url::GoUrl::parse(link);
  if (!url) return std::unexpected(refused("not a link", link));
  if (url->scheme == "http" || url->scheme == "https") {
    if (url->host.empty()) return std::unexpected(refused("not a web link", link));
    return {};
  }
  if (url->scheme == "mailto") return check_mail_link(link, *url);
  return std::unexpected(refused("only web and mail links open outside the app", link));
}

std::expected<std::string, ServiceError> check_web_address(std::string_view address) {
  // Hides the function of the same name above: this one takes the finished message and does not
  // add the link to it.
  const auto refused = [](std::string text) {
    return std::unexpected(ServiceError::invalid(std::move(text)));
  };
  // Looked for before parsing, so that a null byte gets its own message and not a parse error.
  if (address.find('\0') != std::string_view::npos) return refused("null bytes not allowed in URL");
  const auto parsed = gocompat::url::GoUrl::parse(address);
  if (!parsed) return refused("invalid URL format: " + parsed.error().display());
  const std::string& scheme = parsed->scheme;
  // An address without a scheme, such as a relative path, is refused here too. A scheme that is
  // not on the list goes on to the character checks.
  if (scheme.empty() ||
      std::find(kRefusedSchemes.begin(), kRefusedSchemes.end(), scheme) != kRefusedSchemes.end()) {
    return refused("scheme not allowed");
  }
  if ((scheme == "http" || scheme == "https") && parsed->host.empty()) {
    return refused(fmt::format("missing host for {} URL", scheme));
  }
  // The checks below read this form and not the input, so a character that the encoding has
  // already escaped is not refused.
  std::string canonical = parsed->to_go_string();
  // The order decides the message where the sets overlap. A newline is in all three and is
  // reported as a control character, a tab as a shell character, and 0x7F, which only the last set
  // holds, as a dangerous one.
  if (any_character(canonical, is_control)) return refused("control character not allowed");
  if (any_character(canonical, is_shell_character)) {
    return refused("shell metacharacters not allowed");
  }
  if (any_character(canonical, is_invisible)) {
    return refused("unicode dangerous characters not allowed");
  }
  return canonical;
}

}  // namespace tessel::service::external_link
