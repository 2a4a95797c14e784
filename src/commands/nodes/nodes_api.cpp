/*
 * Stands between the node commands and NodeService, translating the page's plain texts into the
 * service's types and the results back into transfer records. Apart from definitions, each
 * operation first parses the context-type word and then makes a single service call with the
 * parsed value. The service is built anew from the application state for each call, so no state is
 * shared here. A failed parse or service call comes back as a CommandError.
 */
#include "commands/nodes/nodes_api.hpp"

#include <optional>
#include <utility>

#include "command/api_outcome.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/domain/closed.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/nodes.hpp"

namespace tessel::nodes_api {
namespace {

using domain::ContextType;

service::NodeService nodes(const state::AppState& state) {
  return service::NodeService(state.services());
}

// Turns the optional result of the closed type's parser into an expected one, so that callers can
// pass the failure on with TESSEL_TRY. The error carries the word as it was received.
std::expected<ContextType, CommandError> parse_context(std::string_view word) {
  const std::optional<ContextType> context = ContextType::parse(word);
  if (!context) return std::unexpected(service::ServiceError::unknown_context_type(word));
  return *context;
}

// Returns none for the empty text, which is how the page says that there is none.
std::optional<std::string> none_when_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Copies one entry of the service's table into a record that owns its data, so the answer does not
// depend on the table afterwards.
NodeDefinitionDto definition_dto(const service::NodeDefinition& definition) {
  NodeDefinitionDto answer{.node_type = definition.type,
                           .label = definition.label,
                           .icon = definition.icon,
                           .context_types = std::nullopt,
                           .allowed_children = {},
                           .default_content = definition.default_content};
  // Absent and empty are kept apart: no root_contexts leaves context_types as none, while a list
  // that is present but empty gives an empty list. The allowed children have no such distinction
  // and are always a list.
  if (definition.root_contexts) {
    answer.context_types.emplace(definition.root_contexts->begin(),
                                 definition.root_contexts->end());
  }
  answer.allowed_children.assign(definition.allowed_children.begin(),
                                 definition.allowed_children.end());
  return answer;
}

}  // namespace

std::expected<std::vector<NodeDto>, CommandError> get_tree(state::AppState& state,
                                                           std::string context_id,
                                                           std::string context_type) {
  TESSEL_TRY(const ContextType context, parse_context(context_type));
  return as_dtos<NodeDto>(nodes(state).tree(context_id, context));
}

std::vector<NodeDefinitionDto> definitions() {
  std::vector<NodeDefinitionDto> answers;
  // Binds by reference, so that each entry is copied once, into its record. The order of the table
  // is the order of the answer.
  for (const service::NodeDefinition& definition : service::NodeService::definitions()) {
    answers.push_back(definition_dto(definition));
  }
  return answers;
}

std::expected<void, CommandError> ensure_context(state::AppState& state, std::string context_id,
                                                 std::string context_type, std::string project_id) {
  // The context is parsed before the service is built, so an unknown word cannot lead to a page or
  // note being created.
  TESSEL_TRY(const ContextType context, parse_context(context_type));
  return nodes(state).ensure_context(context_id, context, project_id);
}

std::expected<NodeDto, CommandError> create(state::AppState& state, CreateNodeRequestDto request) {
  // Must come before the moves below take the request apart; context_type itself is read here and
  // not moved.
  TESSEL_TRY(const ContextType context, parse_context(request.context_type));
  // Each moved member is used once, and the request must not be read afterwards. A parent_id of ""
  // becomes none, while "n1" stays "n1". The position is passed on as given, with no range check
  // here.
  service::CreateNodeRequest create{.node_type = std::move(request.node_type),
                                    .parent_id = none_when_empty(std::move(request.parent_id)),
                                    .context_id = std::move(request.context_id),
                                    .context_type = context,
                                    .position = request.position,
                                    .content = std::move(request.content.map)};
  return as_dto<NodeDto>(nodes(state).create(std::move(create)));
}

std::expected<NodeDto, CommandError> create_after(state::AppState& state, std::string context_id,
                                                  std::string context_type, std::string after_id,
                                                  std::string node_type) {
  TESSEL_TRY(const ContextType context, parse_context(context_type));
  // The new node's parent and position are not passed, since after_id is what places it.
  return as_dto<NodeDto>(nodes(state).create_after(context_id, context, after_id, node_type));
}

std::expected<void, CommandError> update_content(state::AppState& state, std::string context_id,
                                                 std::string context_type, std::string id,
                                                 ContentDto content) {
  TESSEL_TRY(const ContextType context, parse_context(context_type));
  // Moves the map out of the record, as content is this function's own copy.
  return nodes(state).update_content(context_id, context, id, std::move(content.map));
}

std::expected<void, CommandError> move_node(state::AppState& state, std::string context_id,
                                            std::string context_type, std::string id,
                                            std::string new_parent_id, std::int32_t position) {
  TESSEL_TRY(const ContextType context, parse_context(context_type));
  // An empty new_parent_id becomes none, which asks for a root. The position widens from 32 to 64
  // bits without changing its value, so -1 stays -1 and is left to the service to judge.
  return nodes(state).move_node(context_id, context, id, none_when_empty(std::move(new_parent_id)),
                                std::int64_t{position});
}

std::expected<void, CommandError> delete_(state::AppState& state, std::string context_id,
                                          std::string context_type, std::string id) {
  TESSEL_TRY(const ContextType context, parse_context(context_type));
  return nodes(state).delete_(context_id, context, id);
}

}  // namespace tessel::nodes_api
