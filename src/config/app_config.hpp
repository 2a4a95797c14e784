// The application configuration: the constant record the desktop shell starts with. It holds the
// application's identity and package information (which the About dialog shows), its one window
// entry "main" (which the set-up step creates, not the shell), its icons, and the embedded asset
// table that the app's URL scheme serves. Every value is fixed when the program is built; the
// program reads no configuration file of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/assets.hpp"

namespace tessel::config {

// A colour as red, green and blue bytes; shown fully opaque.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const Rgb&) const = default;
};

struct WindowConfig {
  std::string label;
  bool create_at_start = false;  // the set-up step creates the window "main" itself
  std::string url;               // resolved against the app's origin
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;

  bool operator==(const WindowConfig&) const = default;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// A window icon as raw pixels: rows from the top, four bytes each (red, green, blue, alpha).
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

// Returns the default window icon's pixels: the application's icon at 32 by 32, made from its SVG
// when the program is built.
std::span<const std::uint8_t> window_icon_pixels();

struct Context {
  std::string product_name;
  std::string main_binary_name;
  std::string version;
  std::string identifier;
  PackageInfo package;
  std::vector<WindowConfig> windows;
  // The packaged icons, in order, as paths in the application's build folder, where the build
  // draws the PNGs from the SVG (the .icns and .ico forms are other systems' packaging and are not
  // made); and the default window icon.
  std::vector<std::string> icons;
  WindowIcon window_icon;
  AssetTable assets;

  // Returns the first window entry whose label is exactly `label`, or null.
  const WindowConfig* find_window(std::string_view label) const;
};

// The application's reverse-domain identifier; its instances on the session bus are named below it.
inline constexpr std::string_view kIdentifier = "app.tessel.desktop";

// The app's own origin: every asset is served below it, and only pages below it may call commands.
inline constexpr std::string_view kAppScheme = "tessel";
inline constexpr std::string_view kAppOrigin = "tessel://localhost/";

}  // namespace tessel::config

namespace tessel::run {

// Returns the complete configuration over the embedded asset table.
config::Context generated_context(config::AssetTable assets);

}  // namespace tessel::run
