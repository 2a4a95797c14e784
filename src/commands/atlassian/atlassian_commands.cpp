/*
 * Ties the command's name and argument name to the function that does the lookup.
 */
#include "commands/atlassian/atlassian_commands.hpp"

#include <span>

#include "commands/atlassian/atlassian_api.hpp"

namespace tessel::commands::atlassian {

std::span<const CommandDeclaration> commands() {
  // Static storage keeps the returned span valid after the call.
  static constexpr CommandDeclaration kCommands[] = {
      command<&atlassian_api::fetch_preview>("fetch_link_preview", {"url"}).on(Workers::kNetwork),
  };
  return kCommands;
}

}  // namespace tessel::commands::atlassian
