/*
 * Looks up an embedded script, decompresses it and wraps it in a function called with the
 * settings, so that script and settings reach the page as one text. Nothing is cached: each call
 * does the work again.
 */
#include "shell/bridge_scripts.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string_view>

#include "command/channel_json.hpp"

namespace tessel::shell {
namespace {

// With no default case, a compiler that checks switches can point out a new enumerator without a
// key.
std::string_view key_of(BridgeScript which) {
  switch (which) {
    case BridgeScript::kPageBridge:
      return "/page_bridge.js";
    case BridgeScript::kCommandRelay:
      return "/command_relay.js";
    case BridgeScript::kShellRelay:
      return "/shell_relay.js";
  }
  return "";
}

}  // namespace

std::string bridge_settings_json() {
  // Doubled braces are fmt's escape for single ones: a bound of 1000 would give
  // {"mostCallBytes":1000}.
  return fmt::format(R"({{"mostCallBytes":{}}})", kMostCallBytes);
}

std::string bridge_script(BridgeScript which) {
  const config::AssetTable table(config::bridge_scripts());
  const config::EmbeddedAsset* asset = table.find(key_of(which));
  auto text =
      asset != nullptr
          ? config::decompress(*asset)
          : std::expected<std::string, std::string>(std::unexpected("it is not in the build"));
  if (!text) {
    fmt::print(stderr, "Tessel could not start: the bridge script {}: {}\n", key_of(which),
               text.error());
    std::abort();
  }
  // The script's free name `shellSettings` is this function's parameter: nothing reaches the
  // world it runs in.
  return fmt::format("((shellSettings) => {{\n{}\n}})({});", *text, bridge_settings_json());
}

}  // namespace tessel::shell
