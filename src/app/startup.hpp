// Start-up up to the window: the settings are located and loaded (each problem printed to
// standard error, start-up goes on), the theme fixes the window colour, the data folder the
// settings name is claimed for this process, and the application state is opened on it and holds
// that claim. Needs no display.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "app/app_state.hpp"
#include "config/app_config.hpp"
#include "tessel/settings/theme.hpp"

namespace tessel {

struct Startup {
  std::unique_ptr<state::AppState> state;
  config::Rgb colour;
};

// Runs the steps above; fails with "storage: {reason}" when the state cannot be opened, and with
// the lock's text when another process holds the data folder. That refusal comes before anything
// is written: the folder is found from a plain read of the settings, before their defaults are
// saved.
[[nodiscard]] std::expected<Startup, std::string> prepare_startup();

// Returns the window colour of a theme: "neon" #0B0820, "paper" #F7F6F3, "default" #131315.
[[nodiscard]] config::Rgb theme_colour(settings::Theme theme);

}  // namespace tessel
