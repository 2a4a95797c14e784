#include "tessel/atlassian/link.hpp"

#include <fmt/format.h>
#include <re2/re2.h>

namespace tessel::atlassian {
namespace {

// Group 1 is the site, group 2 the page id or issue key; both patterns are anchored at the start.
std::string pattern_after_host(std::string_view path) {
  return fmt::format(R"(^https?://([A-Za-z0-9-]+)\.{}{})", RE2::QuoteMeta(kCloudHost), path);
}

const RE2& confluence_page() {
  static const RE2 pattern(pattern_after_host(R"(/wiki/spaces/[^/]+/pages/([0-9]+))"));
  return pattern;
}

const RE2& jira_issue() {
  static const RE2 pattern(pattern_after_host(R"(/browse/([A-Z][A-Z0-9]*-[0-9]+))"));
  return pattern;
}

std::optional<Link> match(const RE2& pattern, std::string_view text, LinkKind kind) {
  Link link{.kind = kind};
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), pattern, &link.site,
                         &link.id_or_key)) {
    return std::nullopt;
  }
  return link;
}

}  // namespace

std::optional<Link> detect(std::string_view text) {
  if (std::optional<Link> page = match(confluence_page(), text, LinkKind::kConfluence)) {
    return page;
  }
  return match(jira_issue(), text, LinkKind::kJira);
}

std::string endpoint(const Link& link) {
  if (link.kind == LinkKind::kJira) {
    return fmt::format("https://{}.{}/rest/api/3/issue/{}?fields=summary,status,issuetype,project",
                       link.site, kCloudHost, link.id_or_key);
  }
  return fmt::format("https://{}.{}/wiki/rest/api/content/{}?expand=space", link.site, kCloudHost,
                     link.id_or_key);
}

}  // namespace tessel::atlassian
