// A file system mounted on a folder inside the data folder (a person's network or FUSE mount; here
// a memory file system where the machine lets the test mount one, as root, else the double
// reporting another device for the folder), or a folder from elsewhere bound there (the double
// reporting a mount root where the test cannot bind one): no backup archives
// it, a restore refuses before it changes anything rather than trade the mount out with the rest,
// and the removal of a replaced folder holding one stops at it. Nothing on it is ever removed.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <map>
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

// What is mounted: a memory file system (another device), or a folder from outside the data folder
// bound there (the same device).
enum class Mount { kFileSystem, kBoundFolder };

class MountedInsideTest : public ::testing::TestWithParam<Mount> {
 protected:
  // Mounts at `relative` in the data folder a memory file system with one file on it, or binds
  // there a folder outside with seven; where the machine does not let the test mount, the work
  // goes through the double, which reports another device or a mount root for that folder.
  void mount_at(const std::string& relative) {
    const std::string at = data_ / relative;
    std::filesystem::create_directories(at);
    if (GetParam() == Mount::kBoundFolder) {
      for (int i = 1; i <= 7; ++i) write_file(outside_ / fmt::format("f{}.txt", i), "outside");
      if (::mount(outside_.path().c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        mounted_.push_back(at);
      } else {
        std::filesystem::copy(outside_.path(), at, std::filesystem::copy_options::recursive);
        faulty_.report_mount_root(at);
        context_.file_system = &faulty_;
      }
    } else if (::mount("tessel-test", at.c_str(), "tmpfs", 0, "size=1m") == 0) {
      mounted_.push_back(at);
    } else {
      faulty_.report_other_device(at);
      context_.file_system = &faulty_;
    }
    write_file(at + "/theirs.txt", "theirs");
  }

  // The files of the folder bound from outside, as they stand.
  std::map<std::string, std::string> outside_files() const { return files_of(outside_.path()); }

  ~MountedInsideTest() override {
    for (const std::string& at : mounted_) ::umount2(at.c_str(), MNT_DETACH);
  }

  TempFolder home_;
  TempFolder data_;
  TempFolder outside_;
  std::string backups_ = home_ / "backups";
  file::testing::FaultyFileSystem faulty_;
  Context context_{data_.path(), data_ / "settings.json", &file::posix_file_system()};
  clock::FixedClock clock_{time::at(2024, 3, 5, 14, 7, 9, 0, 3600)};
  std::vector<std::string> mounted_;
};

TEST_P(MountedInsideTest, ABackupAndARestoreRefuseItAndNothingOnItIsRemoved) {
  write_file(data_ / "settings.json", R"({"dataVersion": 13})");
  write_file(data_ / "p1/project.json", R"({"id": "p1"})");
  mount_at("p1/mounted");
  const auto before = files_of(data_.path());
  const auto outside_before = outside_files();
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
  EXPECT_EQ(outside_files(), outside_before);
}

// A replaced folder that holds a mount (one made before this version looked) is removed up to it.
TEST_P(MountedInsideTest, TheRemovalOfAReplacedFolderStopsAtAMountInIt) {
  write_file(data_ / ".tessel-replaced-1/p1/project.json", R"({"id": "p1"})");
  mount_at(".tessel-replaced-1/p1/mounted");
  const auto removed = backup::remove_leftovers(context_);
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().path(), data_ / ".tessel-replaced-1/p1/mounted");
  EXPECT_EQ(read_file_or_missing(data_ / ".tessel-replaced-1/p1/mounted/theirs.txt"), "theirs");
}

INSTANTIATE_TEST_SUITE_P(Mounts, MountedInsideTest,
                         ::testing::Values(Mount::kFileSystem, Mount::kBoundFolder),
                         [](const ::testing::TestParamInfo<Mount>& mount) {
                           return mount.param == Mount::kFileSystem ? "FileSystem" : "BoundFolder";
                         });

}  // namespace
}  // namespace tessel::migration
