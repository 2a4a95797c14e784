// The command descriptions: for each of the 139 commands, in table order, its name, its arguments
// as the page supplies them (snake-case names with their described types), its answer and its
// documentation, with the transfer records those types reach collected once. They exist for typed
// bindings of the command channel; no command reads them, and nothing of them is written out.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/dto/descriptions.hpp"

namespace tessel::command_registry {

struct CommandDescription {
  bool asynchronous = true;
  std::string name;
  // One pair per parameter the page supplies; the application state ("state") and the
  // application handle ("app") are supplied by the program and have none.
  std::vector<std::pair<std::string, dto::DescribedType>> arguments;
  std::string documentation;  // empty when the command has none
  std::optional<std::string> deprecation;
  std::optional<dto::DescribedType> result;  // result of (the answer, the rejection text)
};

// Describes every command of the table, registering in `types` each transfer record reached.
[[nodiscard]] std::vector<CommandDescription> describe_commands(dto::TypeCollection& types);

// Returns the description as one line, e.g.
// "create_task(project_id: string, title: string, start_now: bool) -> result<...TaskDto, string>".
[[nodiscard]] std::string to_text(const CommandDescription& description);

}  // namespace tessel::command_registry
