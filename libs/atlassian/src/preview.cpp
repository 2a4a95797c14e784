#include "tessel/atlassian/preview.hpp"

#include <fmt/format.h>

#include "tessel/atlassian/replies.hpp"
#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::atlassian {
namespace {

std::expected<Preview, AtlassianError> read_preview(const Link& link, std::string_view body,
                                                    std::string_view url) {
  if (link.kind == LinkKind::kJira) {
    auto reply = gocompat::json::from_slice<JiraResponse>(body);
    if (!reply) return std::unexpected(AtlassianError::parse(link.kind, std::move(reply).error()));
    return Preview{.kind = link.kind,
                   .title = fmt::format("{}: {}", reply->key, reply->fields.summary),
                   .subtitle = std::move(reply->fields.project.key),
                   .status = std::move(reply->fields.status.name),
                   .issue_type = std::move(reply->fields.issuetype.name),
                   .url = std::string(url)};
  }
  auto reply = gocompat::json::from_slice<ConfluenceResponse>(body);
  if (!reply) return std::unexpected(AtlassianError::parse(link.kind, std::move(reply).error()));
  return Preview{.kind = link.kind,
                 .title = std::move(reply->title),
                 .subtitle = std::move(reply->space.name),
                 .status = {},
                 .issue_type = {},
                 .url = std::string(url)};
}

}  // namespace

std::expected<std::string, AtlassianError> authed_get(const HttpClient& client,
                                                      std::string_view address,
                                                      std::string_view email,
                                                      std::string_view token) {
  auto reply = client.get(HttpRequest{.url = std::string(address),
                                      .user = std::string(email),
                                      .password = std::string(token),
                                      .accept = "application/json"});
  if (!reply) return std::unexpected(AtlassianError::http(std::move(reply).error()));
  switch (reply->status) {
    case 401:
    case 403:
      return std::unexpected(AtlassianError::unauthorized());
    case 404:
      return std::unexpected(AtlassianError::not_found());
    default:
      if (reply->status > 299) return std::unexpected(AtlassianError::status(reply->status));
      return std::move(reply->body);
  }
}

std::expected<Preview, AtlassianError> fetch_preview(std::string_view url, std::string_view email,
                                                     std::string_view jira_token,
                                                     std::string_view confluence_token,
                                                     const HttpClient& client) {
  const std::optional<Link> link = detect(url);
  if (!link) return std::unexpected(AtlassianError::not_a_link());
  const std::string_view token = link->kind == LinkKind::kJira ? jira_token : confluence_token;
  if (email.empty() || token.empty()) {
    return std::unexpected(AtlassianError::missing_credentials(link->kind));
  }
  TESSEL_TRY(const std::string body, authed_get(client, endpoint(*link), email, token));
  return read_preview(*link, body, url);
}

std::expected<Preview, AtlassianError> fetch_preview(std::string_view url, std::string_view email,
                                                     std::string_view jira_token,
                                                     std::string_view confluence_token) {
  return fetch_preview(url, email, jira_token, confluence_token, CurlClient());
}

}  // namespace tessel::atlassian
