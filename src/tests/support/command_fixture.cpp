/*
 * Builds a real application state over a temporary home folder and sends commands to it through
 * call_json. The constructor and reopen both go through open_state, so a reopened state sees the
 * same files and the same clock.
 */
#include "support/command_fixture.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/settings/locations.hpp"
#include "tessel/settings/store.hpp"

namespace tessel::testing {

// The number is written in hexadecimal, so the tenth id ends in 00a, not 010.
std::string sequential_id(int n) { return fmt::format("00000000-0000-4000-8000-{:012x}", n); }

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, std::string_view content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

CommandFixture::CommandFixture()
    : clock_(
          std::make_shared<clock::FixedClock>(time::GoTime::parse_rfc3339(kFixtureStart).value())),
      app_(pickers_) {
  open_state();
}

void CommandFixture::reopen() {
  // The old state must be gone before the new one opens; open_state alone would destroy it only
  // after opening the second over the same folders.
  state_.reset();
  open_state();
}

void CommandFixture::open_state() {
  // The id source is made anew at each opening, while clock_ is shared.
  auto state = state::AppState::open(
      settings::Store(settings::Locations::under_home(home_.path()), file::posix_file_system()),
      home_ / "data", file::posix_file_system_beneath(home_ / "data"), clock_,
      std::make_shared<ids::SequentialIds>());
  EXPECT_TRUE(state.has_value()) << state.error();
  // After a failed opening state_ stays null, and the test is already marked as failed.
  if (state) state_ = std::move(*state);
}

Answer CommandFixture::call(std::string_view name, std::string_view arguments) {
  return call_json(runner_, CommandContext{.state = state_.get(), .app = &app_, .page = nullptr},
                   name, arguments);
}

std::string CommandFixture::data(std::string_view relative) const {
  return home_ / "data/" + std::string(relative);
}

std::string CommandFixture::settings_file() const {
  return settings::Locations::under_home(home_.path()).settings_file;
}

}  // namespace tessel::testing
