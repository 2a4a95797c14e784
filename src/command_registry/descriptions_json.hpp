// The command descriptions written out as JSON: "commands" (each command in table order with its
// documentation, arguments and answer) and "types" (every transfer record they reach, by its full
// path, with its shape). The page's generated client is made from this text.
#pragma once

#include <nlohmann/json.hpp>

namespace tessel::command_registry {

// Returns the descriptions of every command and of the transfer records they reach.
[[nodiscard]] nlohmann::ordered_json descriptions_json();

}  // namespace tessel::command_registry
