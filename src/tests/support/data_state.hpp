// An application state over a temporary home for the tests of the backup and migration commands.
// As by default, the data folder is the settings folder, so the settings file lies inside it. The
// clock stands still at 2024-03-05 14:07:09 +01:00, ids count up, and the page records every event
// it is sent.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "command/channel.hpp"
#include "support/command_harness.hpp"
#include "support/fake_pickers.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::testing {

// The page end of the channels: keeps every event sent, with its channel, in order.
class RecordingPage final : public EventSink {
 public:
  bool send(std::uint32_t channel_id, std::string json_text) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(channel_id, std::move(json_text));
    return delivers;
  }
  std::vector<std::pair<std::uint32_t, std::string>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Returns the events sent on `channel_id`.
  std::vector<std::string> events_of(std::uint32_t channel_id) const;

  // False plays a page that is gone: every send fails (the events are still kept).
  bool delivers = true;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, std::string>> events_;
};

class DataStateTest : public ::testing::Test {
 protected:
  DataStateTest();

  // Opens the state again with the settings file reached through `file_system`.
  void reopen_with_settings_on(file::FileSystem& file_system);

  // Calls `name` with the JSON object `arguments` and waits for its answer.
  Answer call(std::string_view name, std::string_view arguments = "{}");

  // Writes `content` at `relative` in the data folder, making its folders.
  void write(std::string_view relative, std::string_view content) const;
  void write_settings(std::string_view json) const { write("settings.json", json); }
  // Returns "dataVersion" of the settings file as stored.
  std::int64_t stored_version() const;
  // Returns every file of the data folder by relative path, without the settings file and
  // without "_backup".
  std::map<std::string, std::string> data_files() const;

  test_support::TempFolder home_;
  settings::Locations locations_;
  std::string data_dir_;
  std::shared_ptr<clock::FixedClock> clock_;
  std::unique_ptr<state::AppState> state_;
  std::shared_ptr<RecordingPage> page_ = std::make_shared<RecordingPage>();
  FakePickers pickers_;
  AppHandle app_{pickers_};
};

}  // namespace tessel::testing
