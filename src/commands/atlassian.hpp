// The link-preview command: the preview of a pasted Jira issue or Confluence page link.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::atlassian {

// "url" (text) -> LinkPreviewDto.
void fetch_link_preview(CommandRequest request);

}  // namespace tessel::commands::atlassian
