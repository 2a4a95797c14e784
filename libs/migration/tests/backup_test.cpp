// Backups of a small data folder from a fixed clock: what the archive holds and in which order,
// the exact manifest, the entries' fixed stamp, what is left out, and that Info-ZIP accepts it;
// and the manifest readers.
#include "tessel/migration/backup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/migration/archive.hpp"

namespace tessel::migration::backup {
namespace {

using gocompat::json::GoAny;
using store::testing::exists;
using store::testing::make_folder;
using store::testing::mode_of;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::directory_of;
using testing::unzip_entry;
using testing::unzip_test;
using testing::write_zip;
using time::GoTime;

// 11 March 2026, 09:15:02 at UTC+01:00.
const GoTime kMorning = time::at(2026, 3, 11, 9, 15, 2, 0, 3600);
constexpr std::string_view kManifestText =
    "{\n  \"createdAt\": \"2026-03-11T09:15:02+01:00\",\n  \"dataVersion\": 13\n}";

std::vector<std::string> names_in(const std::string& archive_path) {
  auto names = archive::entry_names(archive_path);
  EXPECT_TRUE(names.has_value()) << names.error().display();
  return names.value_or(std::vector<std::string>{});
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BackupTest : public ::testing::Test {
 protected:
  BackupTest() {
    write_file(data_ / "tasks/t1.json", R"({"id": "t1"})");
    write_file(data_ / "p1/project.json", R"({"id": "p1"})");
    write_file(data_ / "p1/wiki/w1.json", R"({"id": "w1"})");
    write_file(data_ / "p1/_backup/x.json", "kept out");
    write_file(data_ / ".hidden", "hidden");
    write_file(data_ / "settings.json", R"({"dataVersion": 13})");
    write_file(data_ / "_backup/backup-20250101-000000.zip", "old");
    make_folder(data_ / "empty/inner");
  }

  std::expected<std::string, Error> run(std::string_view target) {
    return backup(context_, target, manifest(kMorning, 13), clock_);
  }

  TempFolder root_;
  TempFolder data_;
  Context context_{data_.path(), data_ / "settings.json"};
  clock::FixedClock clock_{kMorning};
};

TEST_F(BackupTest, ArchivesTheDataFilesInWalkOrderWithTheManifestLast) {
  const auto archive = run(root_ / "backups");
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(*archive, root_ / "backups/backup-20260311-091502.zip");
  EXPECT_EQ(names_in(*archive),
            (std::vector<std::string>{".hidden", "p1/project.json", "p1/wiki/w1.json",
                                      "tasks/t1.json", "manifest.json"}));
  for (const testing::DirectoryEntry& entry : directory_of(*archive)) {
    EXPECT_EQ(entry.dos_date, 0x0021u) << entry.name;
    EXPECT_EQ(entry.dos_time, 0u) << entry.name;
  }
  std::string output;
  EXPECT_EQ(unzip_test(*archive, &output), 0) << output;
  EXPECT_EQ(unzip_entry(*archive, "manifest.json"), kManifestText);
  EXPECT_EQ(unzip_entry(*archive, "p1/wiki/w1.json"), R"({"id": "w1"})");
  EXPECT_EQ(mode_of(*archive), 0600u);
  EXPECT_EQ(mode_of(root_ / "backups"), 0700u);
  EXPECT_EQ(folder_names(root_ / "backups"),
            std::vector<std::string>{"backup-20260311-091502.zip"});
}

TEST_F(BackupTest, LeavesOutTheSettingsFileHoweverItsPathIsSpelled) {
  context_.settings_file = data_ / "Settings.JSON";
  write_file(data_ / "p1/settings.json", "inner");
  std::filesystem::remove_all(data_ / "p1/_backup");
  write_file(data_ / "p1/_backup", "a file named _backup, not a folder, is archived");
  const auto archive = run(root_.path());
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  const std::vector<std::string> names = names_in(*archive);
  EXPECT_EQ(std::count(names.begin(), names.end(), "settings.json"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "p1/settings.json"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "p1/_backup"), 1);
}

TEST_F(BackupTest, AFolderHoldingOnlyTheSettingsFileGivesOnlyTheManifest) {
  TempFolder only;
  write_file(only / "settings.json", "{}");
  const Context context{only.path(), only / "settings.json"};
  const auto archive = backup(context, root_.path(), manifest(kMorning, 13), clock_);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(names_in(*archive), std::vector<std::string>{"manifest.json"});

  const Context missing{only / "nowhere", std::nullopt};
  const auto empty = backup(missing, root_ / "second", manifest(kMorning, 13), clock_);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(names_in(*empty), std::vector<std::string>{"manifest.json"});
}

TEST_F(BackupTest, ANameThatIsNotUtf8FailsAndLeavesNoArchive) {
  write_file(data_ / "p1/wiki/bad\xff.json", "{}");
  const auto archive = run(root_ / "backups");
  ASSERT_FALSE(archive.has_value());
  EXPECT_EQ(archive.error(), Error::invalid(data_ / "p1/wiki/bad\xff.json",
                                            "a file name that is not UTF-8 cannot be archived"));
  EXPECT_EQ(archive.error().display(), data_ / "p1/wiki/bad\xEF\xBF\xBD.json" +
                                           ": a file name that is not UTF-8 cannot be archived");
  EXPECT_EQ(folder_names(root_ / "backups"), std::vector<std::string>{});
}

TEST_F(BackupTest, FollowsALinkToAFileAndFailsOnALinkToAFolder) {
  write_file(root_ / "outside/file.txt", "outside");
  ASSERT_EQ(::symlink((root_ / "outside/file.txt").c_str(), (data_ / "link.txt").c_str()), 0);
  const auto archive = run(root_ / "backups");
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(unzip_entry(*archive, "link.txt"), "outside");

  ASSERT_EQ(::symlink((root_ / "outside").c_str(), (data_ / "zz").c_str()), 0);
  const auto failed = run(root_ / "later");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), data_ / "zz" + ": Is a directory (os error 21)");
  EXPECT_EQ(folder_names(root_ / "later"), std::vector<std::string>{});
}

TEST_F(BackupTest, ATargetInsideTheDataFolderNeverTakesInTheArchiveBeingWritten) {
  const auto first = run(data_ / "exports");
  ASSERT_TRUE(first.has_value()) << first.error().display();
  EXPECT_EQ(names_in(*first),
            (std::vector<std::string>{".hidden", "p1/project.json", "p1/wiki/w1.json",
                                      "tasks/t1.json", "manifest.json"}));
  EXPECT_EQ(unzip_test(*first), 0);

  // A second backup in the same second replaces the first, which it archived as a plain file.
  const auto second = run(data_ / "exports");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, *first);
  const std::vector<std::string> names = names_in(*second);
  EXPECT_EQ(std::count(names.begin(), names.end(), "exports/backup-20260311-091502.zip"), 1);
  EXPECT_EQ(folder_names(data_ / "exports"),
            std::vector<std::string>{"backup-20260311-091502.zip"});
}

TEST_F(BackupTest, NamesFollowTheClockInItsOwnOffset) {
  EXPECT_EQ(archive_name(kMorning), "backup-20260311-091502.zip");
  EXPECT_EQ(archive_name(time::at(987, 12, 1, 23, 59, 59, 0, -7200)), "backup-09871201-235959.zip");
  EXPECT_EQ(safety_backup_dir("/data"), "/data/_backup");
}

TEST(ManifestTest, VersionAndCreationTime) {
  const Manifest made = manifest(kMorning, 13);
  EXPECT_EQ(manifest_version(made), 13);
  EXPECT_EQ(manifest_created_at(made), "2026-03-11T09:15:02+01:00");

  const auto with_version = [](GoAny value) {
    Manifest members;
    members.emplace("dataVersion", std::move(value));
    return manifest_version(members);
  };
  EXPECT_EQ(with_version(GoAny::number(12.9)), 12);
  EXPECT_EQ(with_version(GoAny::number(-3.7)), -3);
  EXPECT_EQ(with_version(GoAny::number(1e30)), INT64_MAX);
  EXPECT_EQ(with_version(GoAny::number(-1e30)), INT64_MIN);
  EXPECT_EQ(with_version(GoAny::string("13")), std::nullopt);
  EXPECT_EQ(manifest_version(Manifest{}), std::nullopt);
  EXPECT_EQ(manifest_created_at(Manifest{}), std::nullopt);
}

class ReadManifestTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::string path_ = folder_ / "b.zip";
};

TEST_F(ReadManifestTest, ReadsTheManifestOfABackup) {
  TempFolder data;
  write_file(data / "a.json", "{}");
  clock::FixedClock clock(kMorning);
  const auto archive =
      backup(Context{data.path(), std::nullopt}, folder_.path(), manifest(kMorning, 7), clock);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(read_manifest(*archive).value(), std::optional<Manifest>(manifest(kMorning, 7)));
}

TEST_F(ReadManifestTest, NoManifestOrANullOneGivesNone) {
  write_zip(path_, {{"a.json", "{}"}});
  EXPECT_EQ(read_manifest(path_).value(), std::optional<Manifest>());
  write_zip(path_, {{"manifest.json", "null"}});
  EXPECT_EQ(read_manifest(path_).value(), std::optional<Manifest>());
}

TEST_F(ReadManifestTest, RefusesAManifestThatIsNoObject) {
  write_zip(path_, {{"manifest.json", "[1]"}});
  const auto read = read_manifest(path_);
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().is<Error::Decode>());
  EXPECT_EQ(read.error().path(), path_);
}

TEST_F(ReadManifestTest, RefusesANameStoredTwice) {
  write_zip(path_, {{"manifest.json", "{}"}, {"manifest.json", "{}"}});
  EXPECT_EQ(read_manifest(path_).error().display(),
            path_ + ": the zip reader lists other entries than the central directory");
}

TEST_F(ReadManifestTest, RefusesAFileThatIsNotAnArchiveBeforeTheZipLibrarySeesIt) {
  write_file(path_, "just text");
  EXPECT_EQ(read_manifest(path_).error().display(),
            path_ + ": not a zip archive: no end of central directory");
}

}  // namespace
}  // namespace tessel::migration::backup
