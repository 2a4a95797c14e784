/*
 * Renders a command's description as one line and converts argument keys to snake case. The line
 * leaves out the documentation, the deprecation and whether the command is asynchronous.
 */
#include "command/command_description.hpp"

namespace tessel {

std::string to_text(const CommandDescription& description) {
  std::string line = description.name + "(";
  for (std::size_t index = 0; index < description.arguments.size(); ++index) {
    if (index > 0) line += ", ";
    line += description.arguments[index].first + ": " +
            dto::to_text(description.arguments[index].second);
  }
  line += ")";
  if (description.result) line += " -> " + dto::to_text(*description.result);
  return line;
}

std::string snake_case(std::string_view key) {
  std::string name;
  for (const char c : key) {
    // Each ASCII capital gets its own underscore: "someURL" gives "some_u_r_l".
    if (c >= 'A' && c <= 'Z') {
      name.push_back('_');
      name.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      name.push_back(c);
    }
  }
  return name;
}

}  // namespace tessel
