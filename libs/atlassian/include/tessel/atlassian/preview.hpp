// The link-preview fetch: recognise a pasted link, check the credentials of its product, look it
// up with one authenticated GET and turn the reply into a preview. Each call stands alone: its own
// client and connection, nothing kept afterwards.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/atlassian/error.hpp"
#include "tessel/atlassian/http.hpp"
#include "tessel/atlassian/link.hpp"

namespace tessel::atlassian {

struct Preview {
  LinkKind kind = LinkKind::kJira;
  std::string title;       // "{key}: {summary}" for an issue, the page title for a page
  std::string subtitle;    // the issue's project key, or the page's space name
  std::string status;      // the issue's status name; empty for a page
  std::string issue_type;  // the issue type's name; empty for a page
  std::string url;         // the link as given

  bool operator==(const Preview&) const = default;
};

// Returns the preview of `url` looked up with `email` and the token of the link's product (the
// other token is not looked at). Fails in this order: NotALink, MissingCredentials when the
// e-mail address or that token is empty, then the failures of authed_get, then Parse.
[[nodiscard]] std::expected<Preview, AtlassianError> fetch_preview(
    std::string_view url, std::string_view email, std::string_view jira_token,
    std::string_view confluence_token, const HttpClient& client);
// The same through a CurlClient with the standard options.
[[nodiscard]] std::expected<Preview, AtlassianError> fetch_preview(
    std::string_view url, std::string_view email, std::string_view jira_token,
    std::string_view confluence_token);

// GETs `address` with Basic authentication (`email`, `token`) accepting "application/json", and
// returns the body of a reply below 300. Status 401 and 403 give Unauthorized, 404 NotFound, any
// other of 300 or more Status; a failed exchange gives Http with the client's text.
[[nodiscard]] std::expected<std::string, AtlassianError> authed_get(const HttpClient& client,
                                                                    std::string_view address,
                                                                    std::string_view email,
                                                                    std::string_view token);

}  // namespace tessel::atlassian
