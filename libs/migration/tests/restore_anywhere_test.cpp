// Restores and rolled-back migrations on data folders that cannot be renamed, as a person's
// folder may be: one whose parent refuses every change and whose file system has no exchange
// rename (the faulting double), and a file system mounted as the data folder, where the machine
// lets the test mount one (as root), with a restore killed part way that comes back. Both succeed,
// and the data folder is the old one or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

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
#include "tessel/migration/runner.hpp"

namespace tessel::migration {
namespace {

using file::testing::Fault;
using file::testing::FaultyFileSystem;
using file::testing::Step;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::files_of;
using testing::kill_after;
using testing::write_zip;

class RestoreAnywhereTest : public testing::MigrationHomeTest {
 protected:
  RestoreAnywhereTest() { std::filesystem::create_directories(data_dir_); }

  // Each run starts its ids afresh.
  Environment environment(file::FileSystem& file_system) { return fresh_environment(file_system); }

  // Fills the data folder with a folder at version 10 whose second task stops the step to 11.
  void fill_failing_folder() {
    write("settings.json", R"({"dataVersion": 10})");
    write("tasks/a.json", R"({"id": "a"})");
    write("tasks/z.json", "{");
    write("p1/project.json", R"({"id": "p1"})");
  }

  // Restores an archive of other data over the failing folder, then brings the failing folder
  // back and migrates it: its step fails and the run puts the folder back.
  void restore_then_roll_back(file::FileSystem& file_system) {
    fill_failing_folder();
    write_zip(home_ / "in.zip",
              {{"tasks/b.json", R"({"id": "b"})"}, {"manifest.json", R"({"dataVersion": 13})"}});
    backup::RestoreOptions options;
    options.backups_dir = locations_.default_backups_dir();
    options.clock = clock_.get();
    options.safety_archive = true;
    const auto restored =
        backup::restore(environment(file_system).context, home_ / "in.zip", options);
    ASSERT_TRUE(restored.has_value()) << restored.error().display();
    EXPECT_EQ(files_of(data_dir_),
              (std::map<std::string, std::string>{{"settings.json", R"({"dataVersion": 10})"},
                                                  {"tasks/b.json", R"({"id": "b"})"}}));

    std::filesystem::remove_all(data_dir_ + "/tasks");
    fill_failing_folder();
    const auto before = files_of(data_dir_);
    std::vector<RunEvent::Variant> sent;
    const auto ran = run_migration(environment(file_system),
                                   [&sent](const RunEvent& event) { sent.push_back(event.value); });
    ASSERT_TRUE(ran.has_value()) << ran.error().display();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(std::get_if<RunEvent::RolledBack>(&sent.back()), nullptr)
        << "the run ends rolled back";
    EXPECT_EQ(files_of(data_dir_), before);
    EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/.tessel-restore"));
    EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/.tessel-migration"));
  }
};

// Nothing beside the data folder may change, the data folder cannot be renamed, and no exchange
// rename exists: the restore and the rollback work inside the folder.
TEST_F(RestoreAnywhereTest, AFolderThatCannotBeRenamedNorItsParentChanged) {
  std::filesystem::create_directories(locations_.default_backups_dir());
  FaultyFileSystem faulty;
  const std::string parent = std::filesystem::path(data_dir_).parent_path().string();
  for (const Step step : {Step::kCreateFile, Step::kMakeFolder, Step::kRename, Step::kRemoveFile,
                          Step::kRemoveFolder}) {
    faulty.inject(
        Fault{.step = step, .code = EACCES, .path = parent, .every = true, .directly_in = true});
  }
  faulty.inject(Fault{.step = Step::kExchange, .code = EINVAL, .every = true});
  restore_then_roll_back(faulty);
  for (const file::testing::Call& call : faulty.calls()) {
    EXPECT_NE(call.step, Step::kExchange);
  }
}

// A restore cut off by a power cut after any of its calls, on such a folder, comes back as the
// old folder or the new one once recovery has run there.
TEST_F(RestoreAnywhereTest, ARestoreCutShortThereComesBack) {
  fill_failing_folder();
  write_zip(home_ / "in.zip", {{"tasks/b.json", "new"}, {"manifest.json", "{}"}});
  const auto old_files = files_of(data_dir_);
  const std::string parent = std::filesystem::path(data_dir_).parent_path().string();
  const auto refusing = [&](FaultyFileSystem& faulty) {
    for (const Step step : {Step::kCreateFile, Step::kMakeFolder, Step::kRename, Step::kRemoveFile,
                            Step::kRemoveFolder, Step::kExchange}) {
      faulty.inject(
          Fault{.step = step, .code = EACCES, .path = parent, .every = true, .directly_in = true});
    }
  };
  std::size_t calls = 0;
  {
    FaultyFileSystem counting;
    refusing(counting);
    ASSERT_TRUE(backup::restore(environment(counting).context, home_ / "in.zip").has_value());
    calls = counting.calls().size();
  }
  const auto new_files = files_of(data_dir_);
  int olds = 0;
  int news = 0;
  for (std::size_t step = 0; step <= calls; step += 3) {
    std::filesystem::remove_all(data_dir_);
    for (const auto& [name, content] : old_files) write(name, content);
    FaultyFileSystem faulty;
    refusing(faulty);
    for (std::size_t later = step; later < calls + 8; ++later) faulty.fail_call(later, EIO);
    (void)backup::restore(environment(faulty).context, home_ / "in.zip");
    faulty.power_cut();
    FaultyFileSystem after;
    refusing(after);
    auto recovered = backup::recover_interrupted(environment(after).context, {});
    ASSERT_TRUE(recovered.has_value()) << recovered.error().display();
    const auto now = files_of(data_dir_);
    EXPECT_TRUE(now == old_files || now == new_files) << "power cut after " << step << " calls";
    (now == new_files ? news : olds) += 1;
  }
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

// A memory file system mounted as the data folder: renaming the folder fails with EBUSY there,
// and the backups folder lies on another file system, so what the safety archive cannot hold is
// kept aside in the data folder's "_backup".
TEST_F(RestoreAnywhereTest, AMountPointAsTheDataFolder) {
  if (::mount("tessel-test", data_dir_.c_str(), "tmpfs", 0, "size=64m") != 0) {
    GTEST_SKIP() << "this machine does not let the test mount a file system: "
                 << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{data_dir_};
  ASSERT_NE(::rename(data_dir_.c_str(), (home_ / "moved").c_str()), 0);
  EXPECT_EQ(errno, EBUSY);

  restore_then_roll_back(file::posix_file_system());

  ASSERT_EQ(::mkfifo((data_dir_ + "/pipe").c_str(), 0600), 0);
  backup::RestoreOptions options;
  options.backups_dir = locations_.default_backups_dir();
  options.clock = clock_.get();
  options.safety_archive = true;
  const auto restored =
      backup::restore(environment(file::posix_file_system()).context, home_ / "in.zip", options);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  ASSERT_TRUE(restored->kept_aside.has_value());
  EXPECT_TRUE(restored->kept_aside->starts_with(data_dir_ + "/_backup/kept-aside-"))
      << *restored->kept_aside;
  EXPECT_TRUE(std::filesystem::is_fifo(*restored->kept_aside + "/pipe"));

  // Killed anywhere, a restore there comes back whole.
  std::filesystem::remove_all(data_dir_ + "/tasks");
  fill_failing_folder();
  const auto old_files = files_of(data_dir_);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(backup::restore(environment(file::posix_file_system()).context, home_ / "in.zip")
                  .has_value());
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const auto new_files = files_of(data_dir_);
  std::mt19937 random(57);
  for (int round = 0; round < 30; ++round) {
    std::filesystem::remove_all(data_dir_ + "/tasks");
    for (const auto& [name, content] : old_files) write(name, content);
    // Anywhere from before the restore begins to after it would have ended.
    const std::chrono::microseconds delay(
        std::uniform_int_distribution<std::int64_t>(0, 2 * took.count() + 1000)(random));
    kill_after(delay, [&] {
      (void)backup::restore(environment(file::posix_file_system()).context, home_ / "in.zip");
    });
    auto recovered =
        backup::recover_interrupted(environment(file::posix_file_system()).context, {});
    ASSERT_TRUE(recovered.has_value()) << recovered.error().display();
    const auto now = files_of(data_dir_);
    EXPECT_TRUE(now == old_files || now == new_files) << "round " << round;
  }
}

}  // namespace
}  // namespace tessel::migration
