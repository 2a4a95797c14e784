// A fixture for command tests over a real data folder: the application state opened on a fresh
// temporary folder with a fixed clock (2024-05-01T10:00:00Z until moved) and sequential ids, and
// calls through the dispatcher with JSON arguments, answered on a pool of workers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "command/worker_pool.hpp"
#include "support/command_harness.hpp"
#include "support/stored_project.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::testing {

// The n-th id that the sequential id source gives.
inline std::string nth_id(int n) {
  std::string digits = std::to_string(n);
  std::string id = "00000000-0000-4000-8000-000000000000";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    id[id.size() - digits.size() + i] = digits[i];
  }
  return id;
}

class WorkspaceCommands : public ::testing::Test {
 protected:
  static constexpr std::string_view kStart = "2024-05-01T10:00:00Z";

  WorkspaceCommands()
      : clock_(std::make_shared<clock::FixedClock>(time::GoTime::parse_rfc3339(kStart).value())) {
    auto state = state::AppState::open(
        settings::Store(settings::Locations::under_home(home_.path()), file::posix_file_system()),
        home_ / "data", file::posix_file_system_beneath(home_ / "data"), clock_,
        std::make_shared<ids::SequentialIds>());
    EXPECT_TRUE(state.has_value()) << state.error();
    state_ = std::move(*state);
  }

  Answer call(std::string_view name, std::string_view arguments) {
    return call_json(runner_,
                     CommandContext{.state = state_.get(), .app = nullptr, .page = nullptr}, name,
                     arguments);
  }

  // Calls and returns the resolved answer, failing the test when the call is rejected.
  std::string ok(std::string_view name, std::string_view arguments) {
    Answer answer = call(name, arguments);
    EXPECT_TRUE(answer.resolved) << name << " " << arguments << ": " << answer.text;
    return answer.text;
  }

  void set_clock(std::string_view rfc3339) {
    clock_->set(time::GoTime::parse_rfc3339(rfc3339).value());
  }

  // Stores a project of the id `id` (named as its id), drawing no id from the fixture's source.
  void make_project(std::string id) { store_project(*state_, std::move(id)); }

  // The path of `relative` inside the data folder.
  std::string data(std::string_view relative) const {
    return home_ / ("data/" + std::string(relative));
  }

  // The bytes of a file of the data folder, or "<missing>".
  std::string read_data(std::string_view relative) const {
    std::ifstream file(data(relative), std::ios::binary);
    if (!file) return "<missing>";
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  void write_data(std::string_view relative, const std::string& content) const {
    const std::filesystem::path path = data(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  test_support::TempFolder home_;
  std::shared_ptr<clock::FixedClock> clock_;
  WorkerPool runner_{4};
  std::unique_ptr<state::AppState> state_;
};

}  // namespace tessel::testing
