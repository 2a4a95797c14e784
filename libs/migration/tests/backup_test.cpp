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
#include "tessel/file/file_system.hpp"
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
  auto names = archive::entry_names(file::posix_file_system(), archive_path);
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
  Context context_{data_.path(), data_ / "settings.json", &file::posix_file_system()};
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
  const Context context{only.path(), only / "settings.json", &file::posix_file_system()};
  const auto archive = backup(context, root_.path(), manifest(kMorning, 13), clock_);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(names_in(*archive), std::vector<std::string>{"manifest.json"});

  const Context missing{only / "nowhere", std::nullopt, &file::posix_file_system()};
  const auto empty = backup(missing, root_ / "second", manifest(kMorning, 13), clock_);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(names_in(*empty), std::vector<std::string>{"manifest.json"});
}

// What a restore could not bring back, or what is no file of the data folder's own, is passed
// over and named on standard error: a name that is not UTF-8, links to a file and to a folder
// (never followed, so nothing from outside is archived), a pipe (which would block a read), and
// a path deeper than a restore accepts, reached without exhausting the stack.
TEST_F(BackupTest, PassesOverWhatARestoreCouldNotBringBackAndNamesIt) {
  write_file(data_ / "p1/wiki/bad\xff.json", "{}");
  write_file(root_ / "outside/file.txt", "outside");
  ASSERT_EQ(::symlink((root_ / "outside/file.txt").c_str(), (data_ / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink((root_ / "outside").c_str(), (data_ / "zz").c_str()), 0);
  ASSERT_EQ(::mkfifo((data_ / "pipe.json").c_str(), 0600), 0);
  std::string deep = data_ / "deep";
  for (int level = 0; level < 200; ++level) deep += "/d";
  std::filesystem::create_directories(deep);
  write_file(deep + "/bottom.json", "{}");
  write_file(data_ / "deep/d/kept.json", "{}");

  ::testing::internal::CaptureStderr();
  const auto archive = run(root_ / "backups");
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(names_in(*archive),
            (std::vector<std::string>{".hidden", "deep/d/kept.json", "p1/project.json",
                                      "p1/wiki/w1.json", "tasks/t1.json", "manifest.json"}));
  EXPECT_EQ(unzip_test(*archive), 0);
  for (const std::string& line :
       {"backup: " + data_ / "p1/wiki/bad\xEF\xBF\xBD.json" +
            " is not archived: a name that is not UTF-8 cannot be restored\n",
        "backup: " + data_ / "link.txt" + " is not archived: a symbolic link is never followed\n",
        "backup: " + data_ / "zz" + " is not archived: a symbolic link is never followed\n",
        "backup: " + data_ / "pipe.json" +
            " is not archived: only regular files and folders are archived\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << said;
  }
  EXPECT_NE(said.find("is not archived: it lies deeper than 127 folders"), std::string::npos);
}

TEST_F(BackupTest, LeavesOutTheSettingsKeptCopiesAndTemporaryFiles) {
  write_file(data_ / "settings.json.corrupt-1700000000000000000", "token");
  write_file(data_ / ".settings-12-34-0.json", "token");
  write_file(data_ / "p1/settings.json.corrupt-1", "a record folder's own file");
  const auto archive = run(root_ / "backups");
  ASSERT_TRUE(archive.has_value());
  const std::vector<std::string> names = names_in(*archive);
  EXPECT_EQ(std::count(names.begin(), names.end(), "settings.json.corrupt-1700000000000000000"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".settings-12-34-0.json"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "p1/settings.json.corrupt-1"), 1);
}

// A backups folder inside the data folder is never archived, so no backup holds the earlier
// ones; and two backups in one second never replace each other.
TEST_F(BackupTest, NeverArchivesTheBackupsFolderAndNeverReplacesAnArchive) {
  const auto first = run(data_ / "exports");
  ASSERT_TRUE(first.has_value()) << first.error().display();
  const auto second = run(data_ / "exports");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*first, data_ / "exports/backup-20260311-091502.zip");
  EXPECT_EQ(*second, data_ / "exports/backup-20260311-091502-2.zip");
  for (const std::string& archive : {*first, *second}) {
    EXPECT_EQ(names_in(archive),
              (std::vector<std::string>{".hidden", "p1/project.json", "p1/wiki/w1.json",
                                        "tasks/t1.json", "manifest.json"}));
    EXPECT_EQ(unzip_test(archive), 0);
  }
  EXPECT_EQ(
      folder_names(data_ / "exports"),
      (std::vector<std::string>{"backup-20260311-091502-2.zip", "backup-20260311-091502.zip"}));
}

TEST_F(BackupTest, NamesFollowTheClockInItsOwnOffset) {
  EXPECT_EQ(archive_name(kMorning), "backup-20260311-091502.zip");
  EXPECT_EQ(archive_name(time::at(987, 12, 1, 23, 59, 59, 0, -7200)), "backup-09871201-235959.zip");
  EXPECT_EQ(archive_name(kMorning, kBeforeRestorePrefix), "before-restore-20260311-091502.zip");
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
  const auto archive = backup(Context{data.path(), std::nullopt, &file::posix_file_system()},
                              folder_.path(), manifest(kMorning, 7), clock);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(read_manifest(file::posix_file_system(), *archive).value(),
            std::optional<Manifest>(manifest(kMorning, 7)));
}

TEST_F(ReadManifestTest, NoManifestOrANullOneGivesNone) {
  write_zip(path_, {{"a.json", "{}"}});
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).value(), std::optional<Manifest>());
  write_zip(path_, {{"manifest.json", "null"}});
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).value(), std::optional<Manifest>());
}

TEST_F(ReadManifestTest, RefusesAManifestThatIsNoObject) {
  write_zip(path_, {{"manifest.json", "[1]"}});
  const auto read = read_manifest(file::posix_file_system(), path_);
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().is<Error::Decode>());
  EXPECT_EQ(read.error().path(), path_);
}

TEST_F(ReadManifestTest, RefusesANameStoredTwice) {
  write_zip(path_, {{"manifest.json", "{}"}, {"manifest.json", "{}"}});
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).error().display(),
            path_ + ": the zip reader lists other entries than the central directory");
}

TEST_F(ReadManifestTest, RefusesAFileThatIsNotAnArchiveBeforeTheZipLibrarySeesIt) {
  write_file(path_, "just text");
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).error().display(),
            path_ + ": not a zip archive: no end of central directory");
}

}  // namespace
}  // namespace tessel::migration::backup
