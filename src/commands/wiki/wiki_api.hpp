// The wiki operations behind the wiki commands: each calls the wiki service and answers transfer
// records or the one text it rejects with. Only the parent page id of a new page changes on the
// way: the empty text means a top-level page.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/backlinks.hpp"
#include "tessel/dto/content.hpp"

namespace tessel::wiki_api {

using dto::content::BacklinkDto;
using dto::content::WikiPageDto;

// Returns the project's pages by position, without their nodes.
[[nodiscard]] std::expected<std::vector<WikiPageDto>, CommandError> list(state::AppState& state,
                                                                         std::string project_id);

// Returns the project's pages by position, each with its nodes.
[[nodiscard]] std::expected<std::vector<WikiPageDto>, CommandError> list_with_nodes(
    state::AppState& state, std::string project_id);

[[nodiscard]] std::expected<WikiPageDto, CommandError> get(state::AppState& state, std::string id);

// Returns the records whose rich text mentions the page, in the search's order.
[[nodiscard]] std::expected<std::vector<BacklinkDto>, CommandError> backlinks(
    state::AppState& state, std::string page_id);

// Creates a page with the trimmed title after its last sibling and answers it.
[[nodiscard]] std::expected<WikiPageDto, CommandError> create(state::AppState& state,
                                                              std::string project_id,
                                                              std::string parent_page_id,
                                                              std::string title);

// Gives the page the trimmed title.
[[nodiscard]] std::expected<void, CommandError> rename(state::AppState& state, std::string id,
                                                       std::string title);

// Deletes the page.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state, std::string id);

}  // namespace tessel::wiki_api
