// Restores and rolled-back migrations on a file system that refuses rename flags (the faulting
// double's mode for an NFS client or FUSE without rename2), killed at random moments in a child
// process: once the next start has had its turn on the same kind of file system, the data folder
// holds the old content or the new one byte for byte, and a migration run again ends rolled back
// with nothing of its own left in the folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <shared_mutex>
#include <string>
#include <variant>

#include "shared/data_folder.hpp"
#include "shared/kill.hpp"
#include "shared/migration_home.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/migration/run.hpp"

namespace tessel::migration::testing {

class WithoutRenameFlags : public MigrationHomeTest {
 protected:
  // A double over the real file system that refuses every rename flag.
  struct Flagless {
    Flagless() { faulty.refuse_rename_flags(); }
    file::testing::FaultyFileSystem faulty;
  };

  // Each run starts its ids afresh.
  Environment environment(file::FileSystem& file_system) { return fresh_environment(file_system); }

  // The data files without the settings file, whose version a recovery records afresh.
  std::map<std::string, std::string> data_files() const {
    auto files = files_of(data_dir_);
    files.erase("settings.json");
    return files;
  }

  // Puts back a data folder of 60 tasks saying `tag`, at `version`; with `failing`, one task
  // that stops the step to version 11.
  void fill(std::string_view tag, int version, bool failing = false) const {
    std::filesystem::remove_all(data_dir_);
    write("settings.json", "{\"dataVersion\": " + std::to_string(version) + "}");
    write("p1/project.json", R"({"id": "p1"})");
    for (int index = 0; index < 60; ++index) {
      write("tasks/" + std::to_string(index) + ".json",
            "{\"id\": \"" + std::to_string(index) + "\", \"title\": \"" + std::string(tag) + "\"}");
    }
    if (failing) write("tasks/zz.json", "{");
  }

  backup::RestoreOptions restore_options() const {
    backup::RestoreOptions options;
    options.backups_dir = locations_.default_backups_dir();
    options.clock = clock_.get();
    options.safety_archive = true;
    options.version = 13;
    options.record_version = version_recorder(settings_);
    return options;
  }

  // Kills `rounds` restores at random moments, each followed by the recovery of the next start.
  void kill_restores(int rounds) {
    fill("new", 13);
    const std::string archive = home_ / "in.zip";
    {
      auto made = backup::backup(environment(file::posix_file_system()).context, home_ / "made",
                                 backup::manifest(clock_->now(), 13), *clock_);
      ASSERT_TRUE(made.has_value()) << made.error().display();
      std::filesystem::rename(*made, archive);
    }
    fill("old", 13);
    const auto old_files = data_files();
    const auto started = std::chrono::steady_clock::now();
    {
      Flagless flagless;
      auto restored =
          backup::restore(environment(flagless.faulty).context, archive, restore_options());
      ASSERT_TRUE(restored.has_value()) << restored.error().display();
      ASSERT_TRUE(backup::finish_restore(environment(flagless.faulty).context).has_value());
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const auto new_files = data_files();
    ASSERT_NE(new_files, old_files);
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
      fill("old", 13);
      std::filesystem::remove_all(locations_.default_backups_dir());
      const std::chrono::microseconds delay(
          std::uniform_int_distribution<std::int64_t>(0, 2 * took.count() + 1000)(random_));
      killed += kill_after(delay, [&] {
        Flagless flagless;
        (void)backup::restore(environment(flagless.faulty).context, archive, restore_options());
      });
      Flagless flagless;
      auto recovered = backup::recover_interrupted(environment(flagless.faulty).context,
                                                   version_recorder(settings_));
      ASSERT_TRUE(recovered.has_value())
          << "round " << round << ": " << recovered.error().display();
      const auto now = data_files();
      EXPECT_TRUE(now == old_files || now == new_files) << "round " << round;
    }
    EXPECT_GT(killed, 0);
  }

  // Kills `rounds` migrations whose step fails (so that they roll back) at random moments, each
  // followed by a run of the next start, which ends rolled back.
  void kill_rollbacks(int rounds) {
    fill("old", 10, true);
    const auto before = data_files();
    const auto started = std::chrono::steady_clock::now();
    {
      Flagless flagless;
      ASSERT_TRUE(rolled_back(flagless.faulty));
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_EQ(data_files(), before);
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
      fill("old", 10, true);
      std::filesystem::remove_all(locations_.default_backups_dir());
      const std::chrono::microseconds delay(
          std::uniform_int_distribution<std::int64_t>(0, 2 * took.count() + 1000)(random_));
      killed += kill_after(delay, [&] {
        Flagless flagless;
        (void)run_migration(environment(flagless.faulty), [](const RunEvent&) {});
      });
      Flagless flagless;
      EXPECT_TRUE(rolled_back(flagless.faulty)) << "round " << round;
      EXPECT_EQ(data_files(), before) << "round " << round;
    }
    EXPECT_GT(killed, 0);
  }

  // Runs a migration through `file_system` and returns whether it ended rolled back, leaving no
  // work of its own in the data folder.
  bool rolled_back(file::FileSystem& file_system) {
    std::vector<RunEvent::Variant> sent;
    auto ran = run_migration(environment(file_system),
                             [&sent](const RunEvent& event) { sent.push_back(event.value); });
    EXPECT_TRUE(ran.has_value()) << ran.error().display();
    if (!ran || sent.empty()) return false;
    EXPECT_NE(std::get_if<RunEvent::RolledBack>(&sent.back()), nullptr);
    for (const char* work : {".tessel-restore", ".tessel-migration", ".tessel-migration.tmp"}) {
      EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/" + work)) << work;
    }
    return std::get_if<RunEvent::RolledBack>(&sent.back()) != nullptr;
  }

  std::mt19937 random_{20261216};
};

}  // namespace tessel::migration::testing
