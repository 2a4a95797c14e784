/*
 * Builds the application's constant configuration record and finds window entries in it by label.
 * generated_context fills in the identity, icons and asset table, then adds the one window entry,
 * which find_window can return.
 */
#include "config/app_config.hpp"

#include <utility>

namespace tessel::config {

const WindowConfig* Context::find_window(std::string_view label) const {
  for (const WindowConfig& window : windows) {
    // The pointer refers into `windows`, so it holds only while this Context lives and the vector
    // is not changed.
    if (window.label == label) return &window;
  }
  return nullptr;
}

}  // namespace tessel::config

namespace tessel::run {

config::Context generated_context(config::AssetTable assets) {
  // The version and the product name each stand twice, here and in `package`, so change both
  // places together. The asset table is a view, so copying it duplicates no asset bytes.
  config::Context context{
      .product_name = "Tessel",
      .main_binary_name = "hearthdesk",
      .version = "1.29.2-alpha",
      .identifier = std::string(config::kIdentifier),
      .package = {.name = "Tessel",
                  .version = "1.29.2-alpha",
                  .authors = "",
                  .description = "Tessel, a desktop workspace for one person",
                  .package_name = "tessel"},
      .windows = {},
      .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.png",
                "icons/icon.icns", "icons/icon.ico"},
      .window_icon = {.width = 32, .height = 32, .rgba = config::window_icon_pixels()},
      .assets = assets,
  };
  context.windows.push_back(config::WindowConfig{.label = "main",
                                                 .create_at_start = false,
                                                 .url = "index.html",
                                                 .title = "Tessel",
                                                 .width = 1280,
                                                 .height = 800,
                                                 .min_width = 900,
                                                 .min_height = 600});
  return context;
}

}  // namespace tessel::run
