/*
 * Declares the link commands in two separate tables, so that the shell commands and the file
 * commands can be registered at different points. Every entry is marked without_records(), as none
 * of them works on the data folder's records.
 */
#include "commands/links/links_commands.hpp"

#include <span>

#include "commands/links/links_api.hpp"

namespace tessel::commands::links {

std::span<const CommandDeclaration> shell_commands() {
  // Static, since the span returned below does not own the entries it points at.
  static constexpr CommandDeclaration kCommands[] = {
      command<&links_api::reveal_folder>("reveal_folder", {"path"}).without_records(),
      command<&links_api::open_url>("open_url", {"url"}).without_records(),
  };
  return kCommands;
}

std::span<const CommandDeclaration> file_commands() {
  // The order of the entries is the registration order, so moving one changes it.
  static constexpr CommandDeclaration kCommands[] = {
      command<&links_api::pick_markdown_file>("pick_markdown_file", {})
          .without_records()
          .documented(" A native file picker on markdown files, with the earlier generation's "
                      "title and filter;\n"
                      " the empty text when cancelled, as the earlier generation answered."),
      command<&links_api::read_markdown_file>("read_markdown_file", {"path"}).without_records(),
      command<&links_api::open_markdown_file>("open_markdown_file", {"path"}).without_records(),
      command<&links_api::open_link>("open_link", {"url"}).without_records(),
  };
  return kCommands;
}

}  // namespace tessel::commands::links
