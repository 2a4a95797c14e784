// Restores and migrations killed with SIGKILL at random moments, in a child process: afterwards,
// once the next start (recovery, or the next run) has had its turn, the data folder holds the old
// content or the new content byte for byte, and a migration run again ends as an uninterrupted
// run ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "shared/data_folder.hpp"
#include "shared/kill.hpp"
#include "shared/migration_home.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/run.hpp"

namespace tessel::migration {
namespace {

using store::testing::TempFolder;
using store::testing::write_file;
using testing::files_of;
using testing::kill_after;

class KillTest : public testing::MigrationHomeTest {
 protected:
  // Each run starts its ids afresh.
  Environment environment() { return fresh_environment(); }

  // The data files, without the settings file, whose version a recovery records afresh.
  std::map<std::string, std::string> data_files() const {
    auto files = files_of(data_dir_);
    files.erase("settings.json");
    return files;
  }

  void reset(const std::map<std::string, std::string>& files) {
    std::filesystem::remove_all(locations_.dir);
    std::filesystem::remove_all(locations_.default_backups_dir());
    for (const auto& [name, content] : files) write_file(data_dir_ + "/" + name, content);
  }

  std::expected<void, std::string> record(std::int64_t version) {
    return version_recorder(settings_)(version);
  }

  std::mt19937 random_{20260311};
};

// 120 record files, so that a restore takes long enough to be killed at many points.
std::map<std::string, std::string> folder_of(std::string_view tag, int version) {
  std::map<std::string, std::string> files;
  files["settings.json"] = "{\"dataVersion\": " + std::to_string(version) + "}";
  for (int index = 0; index < 120; ++index) {
    files["tasks/" + std::to_string(index) + ".json"] =
        "{\"id\": \"" + std::to_string(index) + "\", \"title\": \"" + std::string(tag) + "\"}";
  }
  return files;
}

TEST_F(KillTest, ARestoreKilledAnywhereLeavesTheOldFolderOrTheNew) {
  const auto old_folder = folder_of("old", 13);
  reset(folder_of("new", 13));
  const std::string archive = home_ / "in.zip";
  {
    auto made = backup::backup(environment().context, home_ / "made",
                               backup::manifest(clock_->now(), 13), *clock_);
    ASSERT_TRUE(made.has_value());
    std::filesystem::rename(*made, archive);
  }
  reset(old_folder);
  const auto old_files = data_files();
  ASSERT_TRUE(backup::restore(environment().context, archive).has_value());
  const auto new_files = data_files();
  int killed = 0;
  for (int round = 0; round < 100; ++round) {
    reset(old_folder);
    const std::chrono::microseconds delay(std::uniform_int_distribution<int>(0, 60000)(random_));
    killed += kill_after(delay, [&] {
      backup::RestoreOptions options;
      options.backups_dir = locations_.default_backups_dir();
      options.clock = clock_.get();
      options.safety_archive = true;
      options.version = 13;
      (void)backup::restore(environment().context, archive, options);
    });
    auto recovered = backup::recover_interrupted(
        environment().context, [&](std::int64_t version) { return record(version); });
    ASSERT_TRUE(recovered.has_value()) << recovered.error().display();
    const auto now = data_files();
    EXPECT_TRUE(now == old_files || now == new_files) << "round " << round;
  }
  EXPECT_GT(killed, 10);
}

TEST_F(KillTest, AMigrationKilledAnywhereEndsAsAnUninterruptedRunWhenRunAgain) {
  const auto before = files_of(TESSEL_TEST_DATA_DIR "/oldest");
  reset(before);
  ASSERT_TRUE(run_migration(environment(), [](const RunEvent&) {}).has_value());
  const auto uninterrupted = files_of(data_dir_);
  int killed = 0;
  for (int round = 0; round < 30; ++round) {
    reset(before);
    const std::chrono::microseconds delay(std::uniform_int_distribution<int>(0, 40000)(random_));
    killed +=
        kill_after(delay, [&] { (void)run_migration(environment(), [](const RunEvent&) {}); });
    auto again = run_migration(environment(), [](const RunEvent&) {});
    ASSERT_TRUE(again.has_value()) << again.error().display();
    EXPECT_EQ(files_of(data_dir_), uninterrupted) << "round " << round;
  }
  EXPECT_GT(killed, 3);
}

}  // namespace
}  // namespace tessel::migration
