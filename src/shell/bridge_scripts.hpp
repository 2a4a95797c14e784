// The shell's scripts for the page, written in TypeScript (web/bridge/) and embedded when the
// program is built: the page's bridge, run in the page's own world, and the relays of the command
// channel and of the shell's operations, each run in a script world of its own. Each script reads
// the settings the backend holds its calls to (the most bytes of a call) from the one name it
// leaves free, `shellSettings`, which the shell binds when it injects the script, so that no bound
// is written in two places.
#pragma once

#include <span>
#include <string>

#include "config/assets.hpp"

namespace tessel::config {

// The embedded bridge scripts, Brotli-compressed; generated at build time.
std::span<const EmbeddedAsset> bridge_scripts();

}  // namespace tessel::config

namespace tessel::shell {

enum class BridgeScript { kPageBridge, kCommandRelay, kShellRelay };

// Returns the settings the scripts are handed, as a JSON object.
[[nodiscard]] std::string bridge_settings_json();

// Returns the script `which` as the shell injects it: the built script inside a function of
// `shellSettings` called with bridge_settings_json(). A script missing from the build stops the
// program with a message on standard error.
[[nodiscard]] std::string bridge_script(BridgeScript which);

}  // namespace tessel::shell
