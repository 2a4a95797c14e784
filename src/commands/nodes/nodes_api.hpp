// The content-node operations behind the node commands: each parses the context-type word (an
// unknown word is refused with "unknown context type: {word}" before anything is read), turns an
// empty parent id into none, calls the node service and answers transfer records or the one text
// it rejects with.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "command/command_error.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/dto/content_inputs.hpp"
#include "tessel/dto/nodes.hpp"

namespace tessel::nodes_api {

using dto::content::ContentDto;
using dto::content::CreateNodeRequestDto;
using dto::content::NodeDefinitionDto;
using dto::content::NodeDto;

// Returns the context's root nodes, each with its descendants nested, siblings by position.
[[nodiscard]] std::expected<std::vector<NodeDto>, CommandError> get_tree(state::AppState& state,
                                                                         std::string context_id,
                                                                         std::string context_type);

// Returns the node-type table in its fixed order.
[[nodiscard]] std::vector<NodeDefinitionDto> definitions();

// Creates the wiki page or meeting note `context_id` in `project_id` when it is missing.
[[nodiscard]] std::expected<void, CommandError> ensure_context(state::AppState& state,
                                                               std::string context_id,
                                                               std::string context_type,
                                                               std::string project_id);

// Creates the node the request describes and answers it.
[[nodiscard]] std::expected<NodeDto, CommandError> create(state::AppState& state,
                                                          CreateNodeRequestDto request);

// Creates a node of `node_type` directly after `after_id` among its siblings and answers it.
[[nodiscard]] std::expected<NodeDto, CommandError> create_after(state::AppState& state,
                                                                std::string context_id,
                                                                std::string context_type,
                                                                std::string after_id,
                                                                std::string node_type);

// Replaces the node's content; none makes it null.
[[nodiscard]] std::expected<void, CommandError> update_content(state::AppState& state,
                                                               std::string context_id,
                                                               std::string context_type,
                                                               std::string id, ContentDto content);

// Gives the node a new parent (a root for the empty text) and position.
[[nodiscard]] std::expected<void, CommandError> move_node(state::AppState& state,
                                                          std::string context_id,
                                                          std::string context_type, std::string id,
                                                          std::string new_parent_id,
                                                          std::int32_t position);

// Removes the node and every node below it.
[[nodiscard]] std::expected<void, CommandError> delete_(state::AppState& state,
                                                        std::string context_id,
                                                        std::string context_type, std::string id);

}  // namespace tessel::nodes_api
