// What the page is told of one command: its name, its arguments as the page supplies them
// (snake-case names with their described types), its answer and its documentation. Descriptions
// exist for typed bindings of the command channel; no command reads them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/dto/descriptions.hpp"

namespace tessel {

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

// Returns the description as one line, e.g.
// "create_task(project_id: string, title: string, start_now: bool) -> result<...TaskDto, string>".
[[nodiscard]] std::string to_text(const CommandDescription& description);

// Returns the page's camel-case argument key in snake case: "projectId" gives "project_id".
[[nodiscard]] std::string snake_case(std::string_view key);

}  // namespace tessel
