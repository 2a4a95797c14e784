// The wiki commands: list a project's pages with or without their content, fetch, create, rename
// and delete a page, and find the records that mention a page.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::wiki {

void list_wiki_pages(CommandRequest request);
void list_wiki_pages_with_nodes(CommandRequest request);
void get_wiki_page(CommandRequest request);
void find_wiki_backlinks(CommandRequest request);
void create_wiki_page(CommandRequest request);
void rename_wiki_page(CommandRequest request);
void delete_wiki_page(CommandRequest request);

}  // namespace tessel::commands::wiki
