// The link-preview command: the preview of a pasted Jira issue or Confluence page link.
#pragma once

#include <span>

#include "command/declaration.hpp"

namespace tessel::commands::atlassian {

// The link preview command.
[[nodiscard]] std::span<const CommandDeclaration> commands();

}  // namespace tessel::commands::atlassian
