// The commands that hand a link or a linked Markdown file to the desktop, read such a file, or
// let the person choose one. None of them reaches the data folder or the settings.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::shell {

void open_url(CommandRequest request);

}  // namespace tessel::commands::shell

namespace tessel::commands::files {

void open_link(CommandRequest request);
void open_markdown_file(CommandRequest request);
void read_markdown_file(CommandRequest request);
void pick_markdown_file(CommandRequest request);

}  // namespace tessel::commands::files
