#include "app/startup.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "message.hpp"
#include "tessel/clock/system.hpp"

namespace tessel {

namespace {

// Returns the data folder the settings name, defaults applied, from a plain read that writes
// nothing; a settings file that cannot be read leaves the default folder, as loading it does.
std::string named_data_folder(const settings::Store& settings) {
  settings::Config config = settings.load().value_or(settings::Config{});
  config.apply_defaults(settings.locations());
  return config.json_data_dir;
}

}  // namespace

config::Rgb theme_colour(settings::Theme theme) {
  switch (theme.value()) {
    case settings::ThemeWords::kNeon:
      return {0x0B, 0x08, 0x20};
    case settings::ThemeWords::kPaper:
      return {0xF7, 0xF6, 0xF3};
    case settings::ThemeWords::kDefault:
      break;
  }
  return {0x13, 0x13, 0x15};
}

std::expected<Startup, std::string> prepare_startup() {
  // Start-up is where the real file system is chosen; everything after works through what it is
  // given here.
  file::FileSystem& file_system = file::posix_file_system();
  settings::Store settings(settings::Locations::from_env(), file_system);
  auto lock = state::DataFolderLock::acquire(file_system, named_data_folder(settings));
  if (!lock) return std::unexpected(std::move(lock).error());
  settings::Startup loaded = settings.load_for_startup();
  for (settings::SettingsError& warning : loaded.warnings) {
    fmt::print(stderr, "settings: {} (using defaults where needed)\n", message(std::move(warning)));
  }
  const config::Rgb colour = theme_colour(settings::ThemeWords::resolve(loaded.config));
  std::string data_dir = loaded.config.json_data_dir;
  // The settings file may have changed between the two reads; the folder in use is the one held.
  if (data_dir != lock->path()) {
    lock = state::DataFolderLock::acquire(file_system, data_dir);
    if (!lock) return std::unexpected(std::move(lock).error());
  }
  if (!lock->warning().empty()) fmt::print(stderr, "{}\n", lock->warning());
  auto clock = std::make_shared<clock::SystemClock>();
  auto ids = std::make_shared<ids::RandomIds>();
  // Every path under the data folder resolves beneath it, so that no link planted inside leads a
  // read, write or removal elsewhere.
  std::unique_ptr<file::FileSystem> data_files = file::posix_file_system_beneath(data_dir);
  auto state = state::AppState::open(std::move(settings), std::move(data_dir),
                                     std::move(data_files), std::move(clock), std::move(ids));
  if (!state) return std::unexpected("storage: " + state.error());
  (*state)->hold(std::move(*lock));
  // The records are read into memory from here on, while the window and its page are still being
  // made, so that the page's first lists (the tasks above all) find them read.
  (*state)->start_filling_held_records();
  return Startup{std::move(*state), colour};
}

}  // namespace tessel
