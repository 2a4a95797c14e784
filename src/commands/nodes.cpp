/*
 * Handles the node calls one function per command. Those with arguments give call_api the argument
 * types, their names and the nodes_api function to run. Types and names pair up by position and
 * must follow the function's parameters after the state. Because many of them are plain strings,
 * two swapped names would still compile and send the wrong value.
 */
#include "commands/nodes.hpp"

#include <cstdint>
#include <string>

#include "commands/call_api.hpp"
#include "commands/content_argument.hpp"
#include "commands/node_request_argument.hpp"
#include "nodes_api.hpp"

namespace tessel::commands::nodes {

using dto::content::ContentDto;
using dto::content::CreateNodeRequestDto;
using std::string;

void get_node_tree(CommandRequest request) {
  call_api<string, string>(request, {"contextId", "contextType"}, nodes_api::get_tree);
}

void get_node_definitions(CommandRequest request) {
  // Takes no arguments and cannot fail, so the table is answered as a value without going through
  // call_api.
  answer_value(request, nodes_api::definitions());
}

void ensure_node_context(CommandRequest request) {
  call_api<string, string, string>(request, {"contextId", "contextType", "projectId"},
                                   nodes_api::ensure_context);
}

void create_node(CommandRequest request) {
  call_api<CreateNodeRequestDto>(request, {"req"}, nodes_api::create);
}

void create_node_after(CommandRequest request) {
  call_api<string, string, string, string>(
      request, {"contextId", "contextType", "afterId", "nodeType"}, nodes_api::create_after);
}

void update_node_content(CommandRequest request) {
  call_api<string, string, string, ContentDto>(
      request, {"contextId", "contextType", "id", "content"}, nodes_api::update_content);
}

void move_node(CommandRequest request) {
  // The position is read as a 32-bit integer, matching the parameter of nodes_api::move_node.
  call_api<string, string, string, string, std::int32_t>(
      request, {"contextId", "contextType", "id", "newParentId", "position"}, nodes_api::move_node);
}

void delete_node(CommandRequest request) {
  call_api<string, string, string>(request, {"contextId", "contextType", "id"}, nodes_api::delete_);
}

}  // namespace tessel::commands::nodes
