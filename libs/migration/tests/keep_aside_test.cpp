// A restore removes nothing that no archive holds: a real data folder with each kind of entry a
// backup cannot archive, restored with its safety archive and without one (as a rollback is), and
// afterwards every entry that was there is in the data folder, in the safety archive byte for byte
// (checked with Info-ZIP), or in the kept-aside folder the restore names, as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/migration/restore.hpp"

namespace tessel::migration::backup {
namespace {

using store::testing::make_folder;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::unzip_entry;
using testing::unzip_test;
using testing::write_zip;

namespace fs = std::filesystem;

// Every entry under `folder` but folders, by relative path: a file's content, "-> target" for a
// link, "<pipe>" for a pipe.
std::map<std::string, std::string> entries_of(const std::string& folder) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(folder)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      entries[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_fifo()) {
      entries[relative] = "<pipe>";
    } else if (entry.is_regular_file()) {
      entries[relative] = read_file_or_missing(entry.path().string());
    }
  }
  return entries;
}

std::string deep_folder() {
  std::string deep = "deep";
  for (int level = 0; level < 127; ++level) deep += "/d";  // 128 folders: one past the limit
  return deep;
}

class KeepAsideTest : public ::testing::Test {
 protected:
  KeepAsideTest() {
    write_file(data_ + "/tasks/t1.json", R"({"id": "t1"})");
    write_file(data_ + "/p1/project.json", R"({"id": "p1"})");
    write_file(data_ + "/p1/wiki/bad\xff.json", "a name that is not UTF-8");
    write_file(data_ + "/p1/_backup/x.json", "a folder a backup never holds");
    write_file(root_ / "outside/file.txt", "outside");
    EXPECT_EQ(::symlink("../p1/project.json", (data_ + "/tasks/inside.json").c_str()), 0);
    EXPECT_EQ(::symlink((root_ / "outside/file.txt").c_str(), (data_ + "/out.json").c_str()), 0);
    EXPECT_EQ(::symlink("p1", (data_ + "/to_folder").c_str()), 0);
    EXPECT_EQ(::symlink("missing.json", (data_ + "/gone.json").c_str()), 0);
    EXPECT_EQ(::mkfifo((data_ + "/pipe.json").c_str(), 0600), 0);
    write_file(data_ + "/" + deep_folder() + "/f.json", "too deep to restore");
    write_file(data_ + "/settings.json", R"({"dataVersion": 13})");
    write_file(data_ + "/_backup/old.zip", "an older safety archive");
    write_zip(archive_, {{"tasks/new.json", "restored"}, {"manifest.json", "{}"}});
  }

  RestoreOptions options(bool safety) {
    RestoreOptions options;
    options.backups_dir = root_ / "backups";
    options.clock = &clock_;
    options.safety_archive = safety;
    return options;
  }

  TempFolder root_;
  std::string data_ = root_ / "data";
  std::string archive_ = root_ / "in.zip";
  Context context_{data_, data_ + "/settings.json", &file::posix_file_system()};
  clock::FixedClock clock_{time::at(2026, 3, 11, 12, 0, 0, 0, 0)};
  const std::set<std::string> kept_aside_ = {"p1/wiki/bad\xff.json",
                                             "p1/_backup/x.json",
                                             "out.json",
                                             "to_folder",
                                             "gone.json",
                                             "pipe.json",
                                             deep_folder() + "/f.json"};
};

TEST_F(KeepAsideTest, ARestoreKeepsInItsSafetyArchiveOrMovesAsideEverythingThatWasThere) {
  const auto before = entries_of(data_);
  const auto restored = restore(context_, archive_, options(true));
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  const std::string kept = root_ / "backups/kept-aside-20260311-120000";
  EXPECT_EQ(restored->kept_aside, kept);
  ASSERT_TRUE(restored->safety_archive.has_value());
  const std::string safety = *restored->safety_archive;
  EXPECT_EQ(unzip_test(safety), 0);

  const auto after = entries_of(data_);
  const auto aside = entries_of(kept);
  std::set<std::string> moved;
  for (const auto& [relative, was] : before) {
    if (after.contains(relative) && after.at(relative) == was) continue;
    if (aside.contains(relative)) {
      EXPECT_EQ(aside.at(relative), was) << relative;
      moved.insert(relative);
      continue;
    }
    // In the safety archive, a link inside with the content of the file it leads to.
    const std::string content =
        relative == "tasks/inside.json" ? before.at("p1/project.json") : was;
    EXPECT_EQ(unzip_entry(safety, relative), content) << relative;
  }
  EXPECT_EQ(moved, kept_aside_);
  EXPECT_EQ(after.at("tasks/new.json"), "restored");
  EXPECT_EQ(after.at("settings.json"), R"({"dataVersion": 13})");
  EXPECT_EQ(after.at("_backup/old.zip"), "an older safety archive");
  EXPECT_EQ(read_file_or_missing(root_ / "outside/file.txt"), "outside");
  EXPECT_FALSE(fs::exists(data_ + "/.tessel-restore"));
}

// A rollback restores the archive it made moments before and keeps no safety archive; what that
// archive could not hold is moved aside all the same, into "_backup" when no backups folder is
// given.
TEST_F(KeepAsideTest, ARestoreWithoutASafetyArchiveMovesTheSameEntriesAside) {
  const auto before = entries_of(data_);
  RestoreOptions rollback = options(false);
  rollback.backups_dir.clear();
  rollback.clock = nullptr;
  const auto restored = restore(context_, archive_, rollback);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  const std::string kept = data_ + "/_backup/kept-aside";
  EXPECT_EQ(restored->kept_aside, kept);
  EXPECT_EQ(restored->safety_archive, std::nullopt);
  const auto aside = entries_of(kept);
  std::set<std::string> moved;
  for (const auto& [relative, content] : aside) {
    EXPECT_EQ(content, before.at(relative)) << relative;
    moved.insert(relative);
  }
  EXPECT_EQ(moved, kept_aside_);
  EXPECT_EQ(read_file_or_missing(data_ + "/tasks/new.json"), "restored");
}

// A folder that holds nothing a backup cannot archive keeps nothing aside and makes no folder.
TEST_F(KeepAsideTest, NothingToKeepAsideMakesNoFolder) {
  const std::string clean = root_ / "clean";
  write_file(clean + "/tasks/t1.json", "{}");
  const Context context{clean, std::nullopt, &file::posix_file_system()};
  const auto restored = restore(context, archive_, options(true));
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  EXPECT_EQ(restored->kept_aside, std::nullopt);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "backups")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"before-restore-20260311-120000.zip"});
}

}  // namespace
}  // namespace tessel::migration::backup
