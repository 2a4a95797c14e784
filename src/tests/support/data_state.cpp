/*
 * Opens an application state over a temporary home and gives tests their calls, file writes and
 * views of the data folder. The constructor and each later reopening share one path, which
 * replaces the state but keeps the folder and the clock. Reopening with another file system
 * affects only the settings, since the data is still reached through the posix one.
 */
#include "support/data_state.hpp"

#include "shared/data_folder.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/settings/store.hpp"

namespace tessel::testing {

std::vector<std::string> RecordingPage::events_of(std::uint32_t channel_id) const {
  std::vector<std::string> texts;
  // events() returns a copy made under the lock, so the page can go on recording during this loop.
  for (auto& [channel, text] : events()) {
    if (channel == channel_id) texts.push_back(text);
  }
  return texts;
}

DataStateTest::DataStateTest()
    : locations_(settings::Locations::under_home(home_.path())),
      data_dir_(locations_.dir),
      clock_(std::make_shared<clock::FixedClock>(time::at(2024, 3, 5, 14, 7, 9, 0, 3600))) {
  reopen_with_settings_on(file::posix_file_system());
}

void DataStateTest::reopen_with_settings_on(file::FileSystem& file_system) {
  // The old state is destroyed before the new one opens on the same folder. If opening fails,
  // state_ stays null.
  state_.reset();
  auto opened = state::AppState::open(settings::Store(locations_, file_system, clock_), data_dir_,
                                      file::posix_file_system_beneath(data_dir_), clock_,
                                      std::make_shared<ids::SequentialIds>());
  ASSERT_TRUE(opened.has_value()) << opened.error();
  state_ = std::move(*opened);
}

Answer DataStateTest::call(std::string_view name, std::string_view arguments) {
  InlineRunner runner;
  return call_json(runner, CommandContext{.state = state_.get(), .app = &app_, .page = page_}, name,
                   arguments);
}

void DataStateTest::write(std::string_view relative, std::string_view content) const {
  store::testing::write_file(data_dir_ + "/" + std::string(relative), content);
}

std::int64_t DataStateTest::stored_version() const {
  auto config = state_->settings().load();
  EXPECT_TRUE(config.has_value());
  return config ? config->data_version : -1;
}

std::map<std::string, std::string> DataStateTest::data_files() const {
  std::map<std::string, std::string> files = migration::testing::files_of(data_dir_);
  // The slash limits the match to the folder's contents, so a file named "_backup.txt" would be
  // kept.
  std::erase_if(files, [](const auto& file) {
    return file.first == "settings.json" || file.first.starts_with("_backup/");
  });
  return files;
}

}  // namespace tessel::testing
