// The work of the link-preview command: load the settings afresh, then look the link up with the
// saved e-mail address and the token of the link's product, and turn the outcome into the page's
// preview record or the rejection text. Nothing is written and nothing is kept between calls.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/atlassian/http.hpp"
#include "tessel/dto/link_preview.hpp"
#include "tessel/settings/store.hpp"

namespace tessel::atlassian_api {

// Returns the preview of `url`, looked up through the state's preview client, or the rejection
// text: a settings file that cannot be read or decoded fails first, then the link, the credentials,
// the exchange, the status and the reply.
[[nodiscard]] std::expected<dto::atlassian::LinkPreviewDto, CommandError> fetch_preview(
    const state::AppState& state, std::string url);

// The same with the settings store and the HTTP client given.
[[nodiscard]] std::expected<dto::atlassian::LinkPreviewDto, CommandError> fetch_preview_through(
    const settings::Store& settings, std::string_view url, const atlassian::HttpClient& client);

}  // namespace tessel::atlassian_api
