// A test fixture that runs commands the way the page does against a real application state: a
// temporary home folder holding the settings folder, a data folder "data" inside it, a fixed
// clock, sequential ids, pickers with prepared answers and two workers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "command/native_pickers.hpp"
#include "command/worker_pool.hpp"
#include "support/command_harness.hpp"
#include "support/fake_pickers.hpp"
#include "support/stored_project.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::testing {

// The clock's time when a fixture starts.
inline constexpr std::string_view kFixtureStart = "2024-05-01T10:00:00Z";

// Returns the n-th id that the fixture's id source gives (counted from 1).
std::string sequential_id(int n);

// Returns the whole content of the file at `path`, or "<missing>".
std::string read_file(const std::string& path);

// Writes `content` to `path`, creating its folders.
void write_file(const std::string& path, std::string_view content);

class CommandFixture : public ::testing::Test {
 protected:
  CommandFixture();

  // Closes the state and opens it again over the same folders, as the next start of the
  // application does, holding nothing read yet.
  void reopen();

  // Calls command `name` with the JSON object `arguments` and waits for its answer.
  Answer call(std::string_view name, std::string_view arguments = "{}");

  // Stores a project of the id `id` (named as its id), drawing no id from the fixture's source.
  void make_project(std::string id) { store_project(*state_, std::move(id)); }

  // Returns the path of `relative` inside the data folder.
  std::string data(std::string_view relative) const;
  // Returns the path of the settings file.
  std::string settings_file() const;

  // Opens the state over the fixture's folders.
  void open_state();

  test_support::TempFolder home_;
  std::shared_ptr<clock::FixedClock> clock_;
  FakePickers pickers_;
  AppHandle app_;
  WorkerPool runner_{2};
  std::unique_ptr<state::AppState> state_;
};

}  // namespace tessel::testing
