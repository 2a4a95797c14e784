// The command table: the 139 commands the page can call, each a name, a body and the workers it
// runs on, fixed when the program is built. Names are lower-case words joined by underscores, 8 to
// 28 bytes long, and a name matches only itself, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "command/request.hpp"

namespace tessel::command_registry {

// A command body: reads its arguments, does its work and answers the request once.
using CommandBody = void (*)(CommandRequest request);

// The workers a command's body runs on.
enum class Workers : std::uint8_t {
  kShared,   // the workers every command shares
  kNetwork,  // workers of their own, for a command that waits on a remote host: however slow the
             // host, no other command waits for a worker behind it
};

struct CommandEntry {
  std::string_view name;
  std::string_view module;  // the command module that holds the body
  CommandBody body;
  Workers workers = Workers::kShared;
};

inline constexpr std::size_t kCommandCount = 139;
inline constexpr std::size_t kShortestName = 8;
inline constexpr std::size_t kLongestName = 28;

// Returns the commands in registration order.
std::span<const CommandEntry> command_table();

// Returns the command named exactly `name`, or null. Only names of the same length are compared.
const CommandEntry* find_command(std::string_view name);

}  // namespace tessel::command_registry
