/*
 * Gathers what the application needs before it runs: it loads the settings, prints their warnings
 * to stderr without stopping, picks a background colour from the configured theme and opens the
 * state on the configured data folder. Only a failure to open the state is returned as an error.
 */
#include "startup.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "message.hpp"
#include "tessel/clock/system.hpp"

namespace tessel {

config::Rgb theme_colour(settings::Theme theme) {
  switch (theme.value()) {
    case settings::ThemeWords::kNeon:
      return {0x0B, 0x08, 0x20};
    case settings::ThemeWords::kPaper:
      return {0xF7, 0xF6, 0xF3};
    case settings::ThemeWords::kDefault:
      break;
  }
  // The default theme breaks out of the switch to here, as would a value that no case lists.
  return {0x13, 0x13, 0x15};
}

std::expected<Startup, std::string> prepare_startup() {
  settings::Store settings(settings::Locations::from_env());
  settings::Startup loaded = settings.load_for_startup();
  for (settings::SettingsError& warning : loaded.warnings) {
    fmt::print(stderr, "settings: {} (using defaults where needed)\n", message(std::move(warning)));
  }
  const config::Rgb colour = theme_colour(settings::ThemeWords::resolve(loaded.config));
  std::string data_dir = loaded.config.json_data_dir;
  auto clock = std::make_shared<clock::SystemClock>();
  auto ids = std::make_shared<ids::RandomIds>();
  auto state = state::AppState::open(std::move(settings), std::move(data_dir), std::move(clock),
                                     std::move(ids));
  if (!state) return std::unexpected("storage: " + state.error());
  return Startup{std::move(*state), colour};
}

}  // namespace tessel
