// The page's side of the command channel, run in the app's page before any of its own scripts
// (web/bridge/page_bridge.ts): window.tessel.invoke(name, args) calls a command and returns a
// promise of its answer, the backend's JSON text parsed there (rejected with an Error whose message
// is the rejection text); window.tessel.channel(callback) makes an event channel and returns the
// reference a command's channel argument takes. The names "shell|..." are the shell's own
// operations (shell/shell_operations.hpp), reached the same way; a listener's callback receives
// {event, id, payload}.
#pragma once

#include <string>

namespace tessel::shell {

// Returns the page's bridge script, as the shell injects it into the page's world.
[[nodiscard]] const std::string& page_bridge_script();

}  // namespace tessel::shell
