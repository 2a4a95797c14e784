// A file system mounted on a folder inside the data folder (a person's network or FUSE mount; here
// a memory file system where the machine lets the test mount one, as root, else the double
// reporting another device for the folder): no backup archives
// it, a restore refuses before it changes anything rather than trade the mount out with the rest,
// and the removal of a replaced folder holding one stops at it. Nothing on it is ever removed.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/data_folder.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/migration/restore.hpp"

namespace tessel::migration {
namespace {

using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::files_of;

class MountedInsideTest : public ::testing::Test {
 protected:
  // Mounts a memory file system at `relative` in the data folder with one file on it; where the
  // machine does not let the test mount one, the work goes through the double, which reports
  // another device for that folder.
  void mount_at(const std::string& relative) {
    const std::string at = data_ / relative;
    std::filesystem::create_directories(at);
    if (::mount("tessel-test", at.c_str(), "tmpfs", 0, "size=1m") == 0) {
      mounted_.push_back(at);
    } else {
      faulty_.report_other_device(at);
      context_.file_system = &faulty_;
    }
    write_file(at + "/theirs.txt", "theirs");
  }

  ~MountedInsideTest() override {
    for (const std::string& at : mounted_) ::umount2(at.c_str(), MNT_DETACH);
  }

  TempFolder home_;
  TempFolder data_;
  std::string backups_ = home_ / "backups";
  file::testing::FaultyFileSystem faulty_;
  Context context_{data_.path(), data_ / "settings.json", &file::posix_file_system()};
  clock::FixedClock clock_{time::at(2024, 3, 5, 14, 7, 9, 0, 3600)};
  std::vector<std::string> mounted_;
};

TEST_F(MountedInsideTest, ABackupAndARestoreRefuseItAndNothingOnItIsRemoved) {
  write_file(data_ / "settings.json", R"({"dataVersion": 13})");
  write_file(data_ / "p1/project.json", R"({"id": "p1"})");
  mount_at("p1/mounted");
  const auto before = files_of(data_.path());
  ASSERT_EQ(before.at("p1/mounted/theirs.txt"), "theirs");
  const std::string refusal =
      data_ / "p1/mounted" +
      ": another file system is mounted on this folder, which no backup holds and no restore "
      "moves: unmount it or move it out of the data folder first";

  const auto archive =
      backup::backup(context_, backups_, backup::manifest(clock_.now(), 13), clock_);
  ASSERT_FALSE(archive.has_value());
  EXPECT_EQ(archive.error().display(), refusal);

  testing::write_zip(home_ / "in.zip",
                     {{"p2/project.json", R"({"id": "p2"})"}, {"manifest.json", "{}"}});
  backup::RestoreOptions with_safety;
  with_safety.backups_dir = backups_;
  with_safety.clock = &clock_;
  with_safety.safety_archive = true;
  for (const backup::RestoreOptions& options : {with_safety, backup::RestoreOptions{}}) {
    const auto restored = backup::restore(context_, home_ / "in.zip", options);
    ASSERT_FALSE(restored.has_value());
    EXPECT_EQ(restored.error().display(), refusal);
    EXPECT_EQ(files_of(data_.path()), before);
    EXPECT_FALSE(std::filesystem::exists(data_ / ".tessel-restore"));
  }
  EXPECT_TRUE(!std::filesystem::exists(backups_) || std::filesystem::is_empty(backups_));
}

// A replaced folder that holds a mount (one made before this version looked) is removed up to it.
TEST_F(MountedInsideTest, TheRemovalOfAReplacedFolderStopsAtAMountInIt) {
  write_file(data_ / ".tessel-replaced-1/p1/project.json", R"({"id": "p1"})");
  mount_at(".tessel-replaced-1/p1/mounted");
  const auto removed = backup::remove_leftovers(context_);
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().path(), data_ / ".tessel-replaced-1/p1/mounted");
  EXPECT_EQ(read_file_or_missing(data_ / ".tessel-replaced-1/p1/mounted/theirs.txt"), "theirs");
}

}  // namespace
}  // namespace tessel::migration
