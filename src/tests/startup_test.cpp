// The window colour that start-up takes from the theme the settings name, its refusal of a data
// folder that another process holds, that claim kept on the folder a restore brings in, and the
// records read into memory from the start.
#include "app/startup.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "tessel/file/file_system.hpp"
#include "tessel/migration/catalogue.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/settings/config.hpp"
#include "tessel/store/held_folders.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Sets HOME for one test and puts the old value back.
class HomeFolder {
 public:
  explicit HomeFolder(const std::string& home) {
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder() {
    if (old_) {
      ::setenv("HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

 private:
  std::optional<std::string> old_;
};

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t file_count(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += !entry.is_directory();
  return count;
}

TEST(Startup, TheWindowColourFollowsTheThemeNamedExactly) {
  const std::pair<std::string, config::Rgb> cases[] = {
      {"default", {0x13, 0x13, 0x15}}, {"neon", {0x0B, 0x08, 0x20}}, {"paper", {0xF7, 0xF6, 0xF3}},
      {"Neon", {0x13, 0x13, 0x15}},    {"", {0x13, 0x13, 0x15}},     {"sepia", {0x13, 0x13, 0x15}},
  };
  for (const auto& [name, colour] : cases) {
    settings::Config config;
    config.theme = name;
    EXPECT_EQ(theme_colour(settings::ThemeWords::resolve(config)), colour) << '"' << name << '"';
  }
}

TEST(Startup, ADataFolderInUseIsRefusedBeforeAnythingIsWritten) {
  // Another process holds the data folder; a start under another HOME whose settings name it.
  test_support::TempFolder running;
  const std::string data = running / "data";
  auto held = state::DataFolderLock::acquire(file::posix_file_system(), data);
  ASSERT_TRUE(held.has_value() && held->held());
  test_support::TempFolder home;
  const std::string settings_dir = home / "Library/Application Support/hearthdesk";
  fs::create_directories(settings_dir);
  const std::string settings_file = settings_dir + "/settings.json";
  // Incomplete settings, which loading them would complete and save.
  const std::string settings = "{\"jsonDataDir\": \"" + data + "\"}";
  std::ofstream(settings_file) << settings;
  const HomeFolder under(home.path());

  auto refused = prepare_startup();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "the data folder " + data + " is in use by another Tessel");
  EXPECT_EQ(read(settings_file), settings);
  EXPECT_EQ(file_count(home.path()), 1u);
  EXPECT_TRUE(fs::is_empty(data));

  // Once the folder is free the same start goes ahead and holds it.
  *held = state::DataFolderLock();
  auto started = prepare_startup();
  ASSERT_TRUE(started.has_value()) << started.error();
  EXPECT_TRUE(started->state->folder_lock().held());
  EXPECT_EQ(started->state->data_dir(), data);
  EXPECT_FALSE(state::DataFolderLock::acquire(file::posix_file_system(), data).has_value());
}

// The records are read into memory from the program's start, before there is any window, so that
// the page's first lists (the tasks above all) find them read.
TEST(Startup, TheRecordsAreReadFromTheStart) {
  test_support::TempFolder home;
  const HomeFolder under(home.path());
  {
    auto started = prepare_startup();
    ASSERT_TRUE(started.has_value()) << started.error();
    state::AppState& state = *started->state;
    ASSERT_TRUE(
        migration::record_data_version(state.settings(), migration::runner::latest_version())
            .has_value());
    const auto project = service::ProjectService(state.services()).create("Launch").value();
    for (int made = 0; made < 20; ++made) {
      ASSERT_TRUE(service::TaskService(state.services())
                      .create(project.id, fmt::format("Task {}", made), false)
                      .has_value());
    }
  }
  // Files written this very moment are not held until they have settled.
  std::this_thread::sleep_for(
      std::chrono::nanoseconds(2 * store::HeldFolders::kSettledNanoseconds));
  auto started = prepare_startup();
  ASSERT_TRUE(started.has_value()) << started.error();
  started->state->held_records_fill().wait();
  EXPECT_EQ(started->state->stores()->held_count(), 20u);
}

// A restore trades a new folder into the data folder's place: the claim goes with it, so a
// second Tessel is refused right after the restore as before it.
TEST(Startup, TheDataFolderStaysClaimedAcrossARestore) {
  test_support::TempFolder home;
  const HomeFolder under(home.path());
  auto started = prepare_startup();
  ASSERT_TRUE(started.has_value()) << started.error();
  state::AppState& state = *started->state;
  const std::string data = state.data_dir();
  std::ofstream(data + "/kept.txt") << "archived";
  auto archive = migration::catalogue::create(state.migration_environment());
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  std::ofstream(data + "/kept.txt") << "changed";

  const auto restored = migration::catalogue::restore(state.migration_environment(), *archive);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  EXPECT_EQ(read(data + "/kept.txt"), "archived");
  EXPECT_TRUE(state.folder_lock().held());
  auto second = state::DataFolderLock::acquire(file::posix_file_system(), data);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "the data folder " + data + " is in use by another Tessel");
}

}  // namespace
}  // namespace tessel
