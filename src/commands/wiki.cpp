/*
 * Adapts wiki page requests to the operations behind them: each handler names its string arguments
 * and lets call_api run a wiki_api function, or for deletion a lambda around WikiService.
 */
#include "commands/wiki.hpp"

#include <string>

#include "api_outcome.hpp"
#include "commands/call_api.hpp"
#include "tessel/service/wiki.hpp"
#include "wiki_api.hpp"

namespace tessel::commands::wiki {

using std::string;

void list_wiki_pages(CommandRequest request) {
  call_api<string>(request, {"projectId"}, wiki_api::list);
}

void list_wiki_pages_with_nodes(CommandRequest request) {
  call_api<string>(request, {"projectId"}, wiki_api::list_with_nodes);
}

void get_wiki_page(CommandRequest request) { call_api<string>(request, {"id"}, wiki_api::get); }

void find_wiki_backlinks(CommandRequest request) {
  call_api<string>(request, {"pageId"}, wiki_api::backlinks);
}

void create_wiki_page(CommandRequest request) {
  // parentPageId is a plain string like the others, so a page without a parent is asked for with
  // empty text, not with a separate type.
  call_api<string, string, string>(request, {"projectId", "parentPageId", "title"},
                                   wiki_api::create);
}

void rename_wiki_page(CommandRequest request) {
  call_api<string, string>(request, {"id", "title"}, wiki_api::rename);
}

void delete_wiki_page(CommandRequest request) {
  call_api<string>(request, {"id"}, [](state::AppState& state, string id) {
    return or_message(service::WikiService(state.services()).delete_(id));
  });
}

}  // namespace tessel::commands::wiki
