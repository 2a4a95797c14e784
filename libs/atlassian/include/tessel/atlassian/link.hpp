// Recognising a pasted link to a Jira issue or a Confluence page on the vendor's cloud host, and
// the address of the REST lookup that describes it. The two link patterns are compiled once, on
// first use, and matched in time linear in the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessel::atlassian {

// The common host under which every cloud site has its sub-domain.
inline constexpr std::string_view kCloudHost = "atlassian.net";

enum class LinkKind : std::uint8_t { kConfluence, kJira };

struct Link {
  std::string site;       // the sub-domain in front of the cloud host, as written in the link
  std::string id_or_key;  // a Confluence page id (digits) or a Jira issue key (ABC-123)
  LinkKind kind = LinkKind::kJira;

  bool operator==(const Link&) const = default;
};

// Returns the link that `text` starts with, or nothing. The text is taken unchanged (a leading
// blank prevents a match); anything may follow the page id or issue key. Confluence pages are
// tried first: "http[s]://{site}.atlassian.net/wiki/spaces/{space}/pages/{digits}", then Jira
// issues: "http[s]://{site}.atlassian.net/browse/{KEY}-{digits}".
[[nodiscard]] std::optional<Link> detect(std::string_view text);

// Returns the lookup address of `link`, always over https: the Jira issue lookup asking for the
// summary, status, issue type and project, or the Confluence content lookup with its space.
[[nodiscard]] std::string endpoint(const Link& link);

}  // namespace tessel::atlassian
