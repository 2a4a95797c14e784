/*
 * Joins the saved settings to the preview lookup: one function takes the store and the HTTP client
 * from the state, the other loads, looks up and converts, stopping at the first error.
 */
#include "commands/atlassian/atlassian_api.hpp"

#include "tessel/atlassian/preview.hpp"

namespace tessel::atlassian_api {

std::expected<dto::atlassian::LinkPreviewDto, CommandError> fetch_preview_through(
    const settings::Store& settings, std::string_view url, const atlassian::HttpClient& client) {
  auto config = settings.load();
  if (!config) return std::unexpected(std::move(config).error());
  auto preview =
      atlassian::fetch_preview(url, config->atlassian_email, config->atlassian_jira_token,
                               config->atlassian_confluence_token, client);
  if (!preview) return std::unexpected(std::move(preview).error());
  return dto::atlassian::LinkPreviewDto::from(std::move(*preview));
}

std::expected<dto::atlassian::LinkPreviewDto, CommandError> fetch_preview(
    const state::AppState& state, std::string url) {
  // `url` goes on as a view; this function's own parameter keeps the text alive until the lookup
  // returns.
  return fetch_preview_through(state.settings(), url, state.preview_client());
}

}  // namespace tessel::atlassian_api
