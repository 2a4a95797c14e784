/*
 * Fetches a link preview with the credentials held in the settings and turns it into the transfer
 * record. The overload that takes the application state only supplies the settings and a curl
 * client; the other loads, fetches and converts, passing on the first failure as text.
 */
#include "atlassian_api.hpp"

#include "message.hpp"
#include "tessel/atlassian/preview.hpp"

namespace tessel::atlassian_api {
namespace {

dto::atlassian::LinkPreviewDto to_dto(atlassian::Preview preview) {
  // A kind other than kJira is reported as "confluence".
  return dto::atlassian::LinkPreviewDto{
      .type = preview.kind == atlassian::LinkKind::kJira ? "jira" : "confluence",
      .title = std::move(preview.title),
      .subtitle = std::move(preview.subtitle),
      .status = std::move(preview.status),
      .issue_type = std::move(preview.issue_type),
      .url = std::move(preview.url)};
}

}  // namespace

std::expected<dto::atlassian::LinkPreviewDto, std::string> fetch_preview(
    const settings::Store& settings, std::string_view url, const atlassian::HttpClient& client) {
  auto config = settings.load();
  if (!config) return std::unexpected(message(std::move(config).error()));
  auto preview =
      atlassian::fetch_preview(url, config->atlassian_email, config->atlassian_jira_token,
                               config->atlassian_confluence_token, client);
  if (!preview) return std::unexpected(message(std::move(preview).error()));
  return to_dto(std::move(*preview));
}

std::expected<dto::atlassian::LinkPreviewDto, std::string> fetch_preview(
    const state::AppState& state, std::string url) {
  // The temporary client lives until the call returns, so the reference to it stays valid
  // throughout.
  return fetch_preview(state.settings(), url, atlassian::CurlClient());
}

}  // namespace tessel::atlassian_api
