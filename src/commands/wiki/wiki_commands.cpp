/*
 * Binds each wiki command name to the wiki_api function that runs it, in one constant table that
 * callers receive as a span.
 */
#include "commands/wiki/wiki_commands.hpp"

#include <span>

#include "commands/wiki/wiki_api.hpp"

namespace tessel::commands::wiki {

std::span<const CommandDeclaration> commands() {
  // Static storage keeps the span valid after the call returns. The argument names follow the
  // order of each function's parameters after the state, so reordering either side alone
  // mismatches them.
  static constexpr CommandDeclaration kCommands[] = {
      command<&wiki_api::list>("list_wiki_pages", {"projectId"}),
      command<&wiki_api::list_with_nodes>("list_wiki_pages_with_nodes", {"projectId"}),
      command<&wiki_api::get>("get_wiki_page", {"id"}),
      command<&wiki_api::backlinks>("find_wiki_backlinks", {"pageId"})
          .documented(" The list of where the page is linked from: every stored rich text that "
                      "mentions the page."),
      command<&wiki_api::create>("create_wiki_page", {"projectId", "parentPageId", "title"}),
      command<&wiki_api::rename>("rename_wiki_page", {"id", "title"}),
      command<&wiki_api::delete_>("delete_wiki_page", {"id"}),
  };
  return kCommands;
}

}  // namespace tessel::commands::wiki
