/*
 * Makes the page's bridge script on the first call and returns that same string afterwards.
 */
#include "shell/page_bridge.hpp"

#include "shell/bridge_scripts.hpp"

namespace tessel::shell {

const std::string& page_bridge_script() {
  static const std::string script = bridge_script(BridgeScript::kPageBridge);
  return script;
}

}  // namespace tessel::shell
