// Backups of a small data folder from a fixed clock: what the archive holds and in which order,
// the exact manifest, the entries' fixed stamp, what is left out, and that Info-ZIP accepts it;
// and the manifest readers.
#include "tessel/migration/backup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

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
// The exact bytes of the stored manifest: a two-space indent, no final line end, and the creation
// time in the clock's own offset, not converted to UTC.
constexpr std::string_view kManifestText =
    "{\n  \"createdAt\": \"2026-03-11T09:15:02+01:00\",\n  \"dataVersion\": 13\n}";

// Uses EXPECT because ASSERT can't be used in a function that returns a value. On failure it
// reports the error and returns an empty list, so the caller's comparison fails too, without
// reading a missing value.
std::vector<std::string> names_in(const std::string& archive_path) {
  auto names = archive::entry_names(file::posix_file_system(), archive_path);
  EXPECT_TRUE(names.has_value()) << names.error().display();
  return names.value_or(std::vector<std::string>{});
}

// A directory iterator gives no fixed order, so the names are sorted to make comparisons stable.
// It throws when the folder does not exist, so a call also shows that the folder is there.
std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Sets up one small data folder that covers the usual rules. root_ is a separate folder, so a
// backup written there does not become part of what is archived. context_ reads data_'s path when
// it is built, so data_ must stay declared before it.
class BackupTest : public ::testing::Test {
 protected:
  // Four of these files belong in an archive: .hidden, the two p1 records and the task. The
  // settings file and both _backup folders are left out, the nested one included, and empty/inner
  // leaves no trace because folders get no entry.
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

  // The clock and the manifest do not change, so the archive's name is known in advance:
  // backup-20260311-091502.zip.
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
  // Names come in byte order, "." before "p" before "t". The manifest would sort before p1 but is
  // added after the walk.
  EXPECT_EQ(names_in(*archive),
            (std::vector<std::string>{".hidden", "p1/project.json", "p1/wiki/w1.json",
                                      "tasks/t1.json", "manifest.json"}));
  for (const testing::DirectoryEntry& entry : directory_of(*archive)) {
    // A DOS date holds the day in its low 5 bits, the month in the next 4 and the years since 1980
    // above them. 0x21 is 1 << 5 | 1: the first of January 1980. A fixed stamp keeps file times
    // out of the archive.
    EXPECT_EQ(entry.dos_date, 0x0021u) << entry.name;
    EXPECT_EQ(entry.dos_time, 0u) << entry.name;
  }
  std::string output;
  EXPECT_EQ(unzip_test(*archive, &output), 0) << output;
  EXPECT_EQ(unzip_entry(*archive, "manifest.json"), kManifestText);
  EXPECT_EQ(unzip_entry(*archive, "p1/wiki/w1.json"), R"({"id": "w1"})");
  // The archive holds the user's data, so only its owner may read it. The backups folder did not
  // exist before the run and is created with the same restriction.
  EXPECT_EQ(mode_of(*archive), 0600u);
  EXPECT_EQ(mode_of(root_ / "backups"), 0700u);
  // The archive is the only file left, so no temporary file stays behind after success.
  EXPECT_EQ(folder_names(root_ / "backups"),
            std::vector<std::string>{"backup-20260311-091502.zip"});
}

TEST_F(BackupTest, LeavesOutTheSettingsFileHoweverItsPathIsSpelled) {
  // The disk has "settings.json", so the match has to ignore case. It also has to look at the
  // place and not just the name: p1/settings.json is an ordinary record and is archived.
  context_.settings_file = data_ / "Settings.JSON";
  write_file(data_ / "p1/settings.json", "inner");
  // The fixture's folder of that name has to go first, as a file cannot take its place.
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

  // Neither a missing data folder nor a context without a settings path is an error: the backup
  // still succeeds with the manifest alone.
  const Context missing{only / "nowhere", std::nullopt, &file::posix_file_system()};
  const auto empty = backup(missing, root_ / "second", manifest(kMorning, 13), clock_);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(names_in(*empty), std::vector<std::string>{"manifest.json"});
}

// A link to a file inside the data folder is archived with that file's content under the link's
// name, from any depth.
TEST_F(BackupTest, ALinkToAFileInsideIsArchivedWithItsContent) {
  // A relative target is resolved from the link's own folder, so "../p1/project.json" in tasks
  // stays inside the data folder.
  ASSERT_EQ(::symlink("../p1/project.json", (data_ / "tasks/link.json").c_str()), 0);
  ASSERT_EQ(::symlink("p1/wiki/w1.json", (data_ / "top.json").c_str()), 0);
  const auto archive = run(root_ / "backups");
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(unzip_test(*archive), 0);
  EXPECT_EQ(unzip_entry(*archive, "tasks/link.json"), R"({"id": "p1"})");
  EXPECT_EQ(unzip_entry(*archive, "top.json"), R"({"id": "w1"})");
}

// What no archive can hold fails the backup with a text that names the entry and says why, and
// leaves no archive behind: never a success that left something out.
TEST_F(BackupTest, WhatNoArchiveCanHoldFailsTheBackupNamingIt) {
  // This file exists and can be read, so the link to it below can only be refused for where it
  // lies.
  write_file(root_ / "outside/file.txt", "outside");
  std::string deep = "deep";
  // "deep" is one folder and the loop adds 126, which makes 127. The last case adds one more "/d"
  // and so lies one level too deep.
  for (int level = 0; level < 126; ++level) deep += "/d";  // 127 folders: the deepest kept
  // Each case makes one obstacle at `relative` inside the data folder. `shown` is the path as the
  // error prints it, which differs from `relative` where the name is not UTF-8: the bad byte
  // becomes the replacement character, EF BF BD.
  const struct {
    std::string relative;
    std::function<void(const std::string&)> make;
    std::string shown;
    std::string reason;
  } cases[] = {
      {"p1/wiki/bad\xff.json", [](const std::string& path) { write_file(path, "{}"); },
       "p1/wiki/bad\xEF\xBF\xBD.json", "a file name that is not UTF-8 cannot be archived"},
      {"bad\xfe", [](const std::string& path) { make_folder(path + "/inner"); }, "bad\xEF\xBF\xBD",
       "a file name that is not UTF-8 cannot be archived"},
      {"link.txt",
       [&](const std::string& path) {
         // A failed ASSERT inside a lambda leaves only the lambda. The loop would go on, and the
         // checks after run() would then report the missing obstacle as well.
         ASSERT_EQ(::symlink((root_ / "outside/file.txt").c_str(), path.c_str()), 0);
       },
       "link.txt", "a symbolic link that leads outside the data folder cannot be archived"},
      // As the stores read them: an absolute link leaves the folder even when it leads back.
      {"abs.json",
       [&](const std::string& path) {
         ASSERT_EQ(::symlink((data_ / "p1/project.json").c_str(), path.c_str()), 0);
       },
       "abs.json", "a symbolic link that leads outside the data folder cannot be archived"},
      {"tasks/up.json",
       [](const std::string& path) { ASSERT_EQ(::symlink("../../x.json", path.c_str()), 0); },
       "tasks/up.json", "a symbolic link that leads outside the data folder cannot be archived"},
      {"zz", [](const std::string& path) { ASSERT_EQ(::symlink("p1", path.c_str()), 0); }, "zz",
       "a symbolic link to a folder cannot be archived"},
      {"gone.json",
       [](const std::string& path) { ASSERT_EQ(::symlink("missing.json", path.c_str()), 0); },
       "gone.json", "a symbolic link that leads nowhere cannot be archived"},
      {"tokens.json",
       [](const std::string& path) { ASSERT_EQ(::symlink("settings.json", path.c_str()), 0); },
       "tokens.json",
       "a symbolic link to the settings file cannot be archived, as backups never hold the "
       "settings"},
      // Another name of the settings file or of a kept copy of it holds the same tokens.
      {"tokens-too.json",
       [&](const std::string& path) {
         // A hard link is a regular file with nothing in its type or name to give it away. It can
         // only be recognised because it shares the settings file's identity on disk.
         ASSERT_EQ(::link((data_ / "settings.json").c_str(), path.c_str()), 0);
       },
       "tokens-too.json",
       "a hard link to the settings file cannot be archived, as backups never hold the settings"},
      {"p1/kept.json",
       [&](const std::string& path) {
         // The copy at the top stays for the cases that follow. That does no harm, because a
         // backup leaves out kept copies of the settings.
         write_file(data_ / "settings.json.corrupt-1", "token");
         ASSERT_EQ(::link((data_ / "settings.json.corrupt-1").c_str(), path.c_str()), 0);
       },
       "p1/kept.json",
       "a hard link to the settings file cannot be archived, as backups never hold the settings"},
      {"pipe.json", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "pipe.json", "a pipe, socket or device cannot be archived"},
      {deep + "/d", [](const std::string& path) { write_file(path + "/bottom.json", "{}"); },
       deep + "/d", "it lies deeper than 127 folders, more than a restore accepts"},
  };
  // The cases share one data folder, so each obstacle is removed before the next is made.
  // Otherwise an earlier one could fail the backup first and the wrong name would be reported.
  for (const auto& one : cases) {
    const std::string path = data_ / one.relative;
    one.make(path);
    const auto archive = run(root_ / "backups");
    ASSERT_FALSE(archive.has_value()) << one.shown;
    // All of these are reported as invalid data rather than as input or output errors, including
    // those that come from a link's target.
    EXPECT_TRUE(archive.error().is<Error::Invalid>()) << one.shown;
    EXPECT_EQ(archive.error().display(), data_ / one.shown + ": " + one.reason);
    EXPECT_FALSE(exists(root_ / "backups/backup-20260311-091502.zip")) << one.shown;
    // Listing the folder would throw if it were missing, so this shows that the backups folder is
    // created even for a failed run, and that no partial or temporary file stays in it.
    EXPECT_EQ(folder_names(root_ / "backups"), std::vector<std::string>{}) << one.shown;
    // Removes a link itself and not what it leads to, so the fixture's files survive. After the
    // last case the 127 allowed folders are still there.
    std::filesystem::remove_all(path);
  }
  // A deep path that stays within the limits is archived.
  write_file(data_ / deep + "/kept.json", "{}");
  // kept.json lies in the 127th folder, exactly at the limit: folders are counted, the file itself
  // is not. The success also shows that the failed runs left nothing that blocks a later one.
  const auto archive = run(root_ / "backups");
  ASSERT_TRUE(archive.has_value()) << archive.error().display();
  EXPECT_EQ(unzip_entry(*archive, deep + "/kept.json"), "{}");
}

// A settings file outside the data folder is known by its identity too: a hard link to it, or to
// a kept copy beside it, fails the backup.
TEST_F(BackupTest, AHardLinkToASettingsFileOutsideTheDataFolderFailsTheBackup) {
  write_file(root_ / "config/settings.json", R"({"atlassian": "token"})");
  write_file(root_ / "config/settings.json.corrupt-5", "token");
  const Context elsewhere{data_.path(), root_ / "config/settings.json", &file::posix_file_system()};
  // The copy is found through its name beside the settings file, although that folder is no part
  // of the walk.
  for (const std::string_view name : {"settings.json", "settings.json.corrupt-5"}) {
    ASSERT_EQ(
        ::link((root_ / "config/" + std::string(name)).c_str(), (data_ / "p1/t.json").c_str()), 0);
    // run() cannot be used here, since it works with the fixture's context, whose settings file
    // lies inside the data folder.
    const auto archive = backup(elsewhere, root_ / "backups", manifest(kMorning, 13), clock_);
    ASSERT_FALSE(archive.has_value()) << name;
    EXPECT_EQ(archive.error().display(),
              data_ / "p1/t.json" +
                  ": a hard link to the settings file cannot be archived, as backups never hold "
                  "the settings")
        << name;
    // Takes away only this name; the settings file keeps its content. Without it the next round's
    // link call would fail because the name is taken.
    std::filesystem::remove(data_ / "p1/t.json");
  }
  // The same context succeeds once the link is gone, so the link alone caused the refusals.
  EXPECT_TRUE(backup(elsewhere, root_ / "backups", manifest(kMorning, 13), clock_).has_value());
}

// The data folder itself, however its path is spelled, is refused as the backups folder before
// anything is written: a restore would trade its archives out with the rest of the folder.
TEST_F(BackupTest, TheDataFolderIsRefusedAsTheBackupsFolder) {
  // Taken before the first attempt and compared at the end, so that even a leftover temporary file
  // would show.
  const auto before = folder_names(data_.path());
  // A trailing slash and a way through p1/.. name the same folder, so comparing plain strings
  // would miss them. The message repeats the target as the caller spelled it.
  for (const std::string& target : {data_.path(), data_.path() + "/", data_ / "p1/.."}) {
    const auto archive = run(target);
    ASSERT_FALSE(archive.has_value()) << target;
    EXPECT_EQ(archive.error().display(),
              target + ": the backups folder is the data folder " + data_.path() +
                  "; backups need a folder of their own, as a restore replaces what the data "
                  "folder holds");
  }
  EXPECT_EQ(folder_names(data_.path()), before);
}

// Kept copies and temporary files of the settings can hold the same tokens as the settings file,
// so their name patterns are left out as well. The pattern for kept copies applies only beside the
// settings file: the one under p1 is a record and is archived.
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
  // The folder "exports" has no special name. It is left out because it is this run's target.
  const auto first = run(data_ / "exports");
  ASSERT_TRUE(first.has_value()) << first.error().display();
  // The clock has not moved, so the second archive would get the same name. It takes "-2" before
  // the extension and the first one stays. The first archive lies in the data folder by now, yet
  // the second lists the same five names.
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
  // The numbered archive sorts first because "-" (0x2D) comes before "." (0x2E). Name order is
  // therefore not the order of creation within one second.
  EXPECT_EQ(
      folder_names(data_ / "exports"),
      (std::vector<std::string>{"backup-20260311-091502-2.zip", "backup-20260311-091502.zip"}));
}

TEST_F(BackupTest, NamesFollowTheClockInItsOwnOffset) {
  EXPECT_EQ(archive_name(kMorning), "backup-20260311-091502.zip");
  // The year 987 is padded to four digits so that names keep their width. The offset is two hours
  // behind UTC, and the name keeps the local 23:59:59 where UTC would already be on the next day.
  EXPECT_EQ(archive_name(time::at(987, 12, 1, 23, 59, 59, 0, -7200)), "backup-09871201-235959.zip");
  // The prefix takes the place of "backup", so both kinds of archive share one pattern for the
  // time.
  EXPECT_EQ(archive_name(kMorning, kBeforeRestorePrefix), "before-restore-20260311-091502.zip");
}

TEST(ManifestTest, VersionAndCreationTime) {
  const Manifest made = manifest(kMorning, 13);
  EXPECT_EQ(manifest_version(made), 13);
  EXPECT_EQ(manifest_created_at(made), "2026-03-11T09:15:02+01:00");

  // Builds a manifest with just this one member, so the result depends on nothing but the value
  // given.
  const auto with_version = [](GoAny value) {
    Manifest members;
    members.emplace("dataVersion", std::move(value));
    return manifest_version(members);
  };
  // Fractions are cut towards zero: 12.9 gives 12, and -3.7 gives -3 where rounding down would
  // give -4.
  EXPECT_EQ(with_version(GoAny::number(12.9)), 12);
  EXPECT_EQ(with_version(GoAny::number(-3.7)), -3);
  // Numbers beyond the 64-bit range are held at its ends. Converting such a double directly would
  // be undefined behaviour in C++.
  EXPECT_EQ(with_version(GoAny::number(1e30)), INT64_MAX);
  EXPECT_EQ(with_version(GoAny::number(-1e30)), INT64_MIN);
  // A string is not parsed, even when it holds digits. It gives no version, just as a missing
  // member does.
  EXPECT_EQ(with_version(GoAny::string("13")), std::nullopt);
  EXPECT_EQ(manifest_version(Manifest{}), std::nullopt);
  EXPECT_EQ(manifest_created_at(Manifest{}), std::nullopt);
}

// folder_ serves as the target of a real backup in one test and holds the crafted archive at path_
// in the others.
class ReadManifestTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::string path_ = folder_ / "b.zip";
};

TEST_F(ReadManifestTest, ReadsTheManifestOfABackup) {
  TempFolder data;
  write_file(data / "a.json", "{}");
  clock::FixedClock clock(kMorning);
  // Uses version 7 and no settings path, then compares whole manifests, so both members must come
  // back from the archive unchanged.
  const auto archive = backup(Context{data.path(), std::nullopt, &file::posix_file_system()},
                              folder_.path(), manifest(kMorning, 7), clock);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(read_manifest(file::posix_file_system(), *archive).value(),
            std::optional<Manifest>(manifest(kMorning, 7)));
}

TEST_F(ReadManifestTest, NoManifestOrANullOneGivesNone) {
  write_zip(path_, {{"a.json", "{}"}});
  // The outer result succeeds and the optional inside it is empty. An archive without a manifest
  // and one whose manifest is null look the same to the caller, and neither is an error.
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).value(), std::optional<Manifest>());
  write_zip(path_, {{"manifest.json", "null"}});
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).value(), std::optional<Manifest>());
}

TEST_F(ReadManifestTest, RefusesAManifestThatIsNoObject) {
  write_zip(path_, {{"manifest.json", "[1]"}});
  const auto read = read_manifest(file::posix_file_system(), path_);
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().is<Error::Decode>());
  // The error carries the archive's path and not the entry's name, because the archive is the file
  // the caller can find.
  EXPECT_EQ(read.error().path(), path_);
}

TEST_F(ReadManifestTest, RefusesANameStoredTwice) {
  // The central directory lists two names while the zip library's reader keeps one per distinct
  // name. The two lists differ, so the archive is refused instead of one of the two manifests
  // being picked.
  write_zip(path_, {{"manifest.json", "{}"}, {"manifest.json", "{}"}});
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).error().display(),
            path_ + ": the zip reader lists other entries than the central directory");
}

TEST_F(ReadManifestTest, RefusesAFileThatIsNotAnArchiveBeforeTheZipLibrarySeesIt) {
  // These 9 bytes are shorter than any end record. The reason is worded as in the directory
  // reader's own tests, which shows that its check comes first.
  write_file(path_, "just text");
  EXPECT_EQ(read_manifest(file::posix_file_system(), path_).error().display(),
            path_ + ": not a zip archive: no end of central directory");
}

}  // namespace
}  // namespace tessel::migration::backup
