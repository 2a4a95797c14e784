#include "tessel/service/external_link.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"
#include "tessel/gocompat/url.hpp"

namespace tessel::service::external_link {
namespace {

constexpr std::array<std::string_view, 6> kMailFields = {"to",      "cc",   "bcc",
                                                         "subject", "body", "in-reply-to"};

ServiceError refused(std::string_view reason, std::string_view link) {
  return ServiceError::invalid(fmt::format("{}: {}", reason, gocompat::quote(link)));
}

std::expected<void, ServiceError> check_mail_link(std::string_view link,
                                                  const gocompat::url::GoUrl& url) {
  if (link.find_first_of("#%") != std::string_view::npos ||
      link.find("=?") != std::string_view::npos) {
    return std::unexpected(refused("not a plain mail link", link));
  }
  const auto pairs = gocompat::url::parse_query(url.raw_query);
  if (!pairs) return std::unexpected(refused("not a mail link", link));
  for (const auto& [key, value] : *pairs) {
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

}  // namespace tessel::service::external_link
