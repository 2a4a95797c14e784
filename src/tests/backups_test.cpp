// The backup commands through the dispatcher against a real data folder and backups folder: the
// archives they make (checked with Info-ZIP), the listing's order, the name rules of delete, rename
// and restore, and what a restore leaves behind, refused, failed part way or done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "shared/data_folder.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/data_state.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"

namespace tessel {
namespace {

using migration::testing::Entries;
using migration::testing::unzip_entry;
using migration::testing::unzip_test;
using migration::testing::write_zip;
using store::testing::exists;
using store::testing::read_file_or_missing;
using testing::rejected;
using testing::resolved;

// The time in the name is the fixture clock's, the same 14:07:09 that the manifest gives as
// createdAt. The clock stands still between commands, which is why a second archive in one test
// takes the suffix "-2".
constexpr std::string_view kArchive = "backup-20240305-140709.zip";
// The one refusal for an archive without a manifest, with a manifest that is null, or with a
// dataVersion that is text rather than a number.
constexpr std::string_view kNoVersion =
    "This backup gives no data version Tessel can use, so it isn't a Tessel backup it can "
    "restore. Nothing was changed.";

// Commands answer in JSON text, so an expected string has to be quoted and escaped as JSON before
// it is compared.
std::string json_text(std::string_view text) { return nlohmann::json(text).dump(); }

std::string manifest_of_version(std::int64_t version) {
  return R"({"createdAt": "2024-01-01T00:00:00Z", "dataVersion": )" + std::to_string(version) + "}";
}

// Sets the modification time of `path` to the Unix time `seconds`.
void set_modified(const std::string& path, std::int64_t seconds) {
  // The first time is the access time and the second the modification time; both are set. A failed
  // assertion here leaves only this helper, and the calling test goes on.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Starts each test at data version 13 with two record files. The theme is there to show that
// commands which save one setting keep the others. data_files() leaves the settings file out, so
// it counts two files at the start.
class BackupCommandTest : public testing::DataStateTest {
 protected:
  BackupCommandTest() {
    write_settings(R"({"dataVersion": 13, "theme": "neon"})");
    write("tasks/t1.json", R"({"id": "t1"})");
    write("p1/project.json", R"({"id": "p1"})");
  }

  std::string backups() const { return locations_.default_backups_dir(); }
  std::string in_backups(std::string_view name) const {
    return backups() + "/" + std::string(name);
  }
  // Keyed by name, so a walk over the result is in name order whatever order the folder gives.
  std::map<std::string, std::string> backup_files() const {
    return migration::testing::files_of(backups());
  }

  // The argument is built by the JSON library rather than pasted together, so that names with
  // quotes or a zero byte reach the command intact.
  testing::Answer with_name(std::string_view command, std::string_view filename) {
    return call(command, nlohmann::json{{"filename", filename}}.dump());
  }
  testing::Answer rename(std::string_view from, std::string_view to) {
    return call("rename_backup", nlohmann::json{{"oldFilename", from}, {"newFilename", to}}.dump());
  }

  // Writes an archive into the backups folder.
  void archive(std::string_view name, const Entries& entries) const {
    // The fixture makes no backups folder, so the first archive of a test has to create it.
    std::filesystem::create_directories(backups());
    write_zip(in_backups(name), entries);
  }
};

std::string invalid(std::string_view quoted) {
  return "invalid backup filename: " + std::string(quoted);
}

TEST_F(BackupCommandTest, CreateWritesAnArchiveOfTheDataFolderIntoTheBackupsFolder) {
  // A "_backup" folder inside the data folder is not archived; the list of names below would show
  // this file if it were.
  write("_backup/old.zip", "kept out");
  EXPECT_EQ(call("create_backup"), resolved(json_text(kArchive)));
  const std::string path = in_backups(kArchive);
  EXPECT_EQ(unzip_test(path), 0);
  // Archives hold the user's records, so only the owner may read or write them.
  EXPECT_EQ(store::testing::mode_of(path), 0600u);
  std::vector<std::string> names;
  for (const auto& entry : migration::testing::directory_of(path)) names.push_back(entry.name);
  // The order counts too: record files sorted by path, then the manifest as the last entry.
  EXPECT_EQ(names, (std::vector<std::string>{"p1/project.json", "tasks/t1.json", "manifest.json"}));
  // The version comes from the settings and the time keeps the clock's offset from UTC.
  EXPECT_EQ(unzip_entry(path, "manifest.json"),
            "{\n  \"createdAt\": \"2024-03-05T14:07:09+01:00\",\n  \"dataVersion\": 13\n}");

  // A second backup in the same second takes a name of its own and replaces nothing.
  write("tasks/t2.json", "{}");
  EXPECT_EQ(call("create_backup"), resolved(json_text("backup-20240305-140709-2.zip")));
  EXPECT_EQ(backup_files().size(), 2u);
  EXPECT_EQ(unzip_entry(in_backups("backup-20240305-140709-2.zip"), "tasks/t2.json"), "{}");
  // Empty text stands for an entry that is not there: the first archive was made before t2.json
  // was written and has not been touched since.
  EXPECT_EQ(unzip_entry(path, "tasks/t2.json"), "");
}

// The settings' kept copies and temporary files, which hold the tokens, are never archived.
TEST_F(BackupCommandTest, CreateArchivesNoSettingsCopy) {
  write("settings.json.corrupt-1700000000000000000", R"({"atlassianToken": "secret"})");
  write(".settings-1-2-0.json", R"({"atlassianToken": "secret"})");
  EXPECT_EQ(call("create_backup"), resolved(json_text(kArchive)));
  std::vector<std::string> names;
  for (const auto& entry : migration::testing::directory_of(in_backups(kArchive))) {
    names.push_back(entry.name);
  }
  // The whole list is compared, so a settings copy archived under whatever name would show.
  EXPECT_EQ(names, (std::vector<std::string>{"p1/project.json", "tasks/t1.json", "manifest.json"}));
  EXPECT_EQ(read_file_or_missing(in_backups(kArchive)).find("secret"), std::string::npos);
}

TEST_F(BackupCommandTest, ListsArchivesNewestFirstThenByName) {
  // The backups folder does not exist yet; that is an empty listing, not an error.
  EXPECT_EQ(call("list_backups"), resolved("[]"));

  // The time goes into the manifest unchecked, which lets the cases below use text that is no time
  // at all.
  const auto created = [](std::string_view time) {
    return std::pair<std::string, std::string>(
        "manifest.json", R"({"createdAt": ")" + std::string(time) + R"(", "dataVersion": 13})");
  };
  // Names and creation order are mixed on purpose, so that neither could produce the expected
  // order by chance.
  archive("b.zip", {created("2024-01-02T00:00:00Z")});
  archive("a.zip", {created("2024-01-02T01:00:00+01:00")});  // the same instant as b.zip
  archive("new.zip", {created("2025-06-01T00:00:00Z")});
  archive("bogus.zip", {created("not a time")});
  archive("empty-time.zip", {created("")});
  archive("no-manifest.zip", {{"tasks/t1.json", "{}"}});
  // With no manifest to give a time, the listing falls back on the file's modification time, so
  // that has to be fixed here.
  set_modified(in_backups("no-manifest.zip"), 1717243200);  // 2024-06-01T12:00:00Z
  // A name that is nothing but the extension is still listed, and so is a file that is no archive;
  // it too is placed by its modification time.
  store::testing::write_file(in_backups(".zip"), "not an archive");
  set_modified(in_backups(".zip"), 1672531200);  // 2023-01-01T00:00:00Z
  // Left out: another case of the extension, a folder, another extension.
  store::testing::write_file(in_backups("upper.ZIP"), "x");
  std::filesystem::create_directories(in_backups("folder.zip"));
  store::testing::write_file(in_backups("notes.txt"), "x");

  // The ordered kind of JSON keeps keys as inserted, which matters because the answer is compared
  // as text, key order included.
  nlohmann::ordered_json expected = nlohmann::ordered_json::array();
  // Newest first: June 2025, then June 2024 from the file time, then a.zip before b.zip because
  // their instants are equal, then 2023. Times that cannot be read come last, again by name, so
  // "bogus.zip" precedes "empty-time.zip".
  for (const auto& [name, time] :
       std::vector<std::pair<std::string, std::string>>{{"new.zip", "2025-06-01T00:00:00Z"},
                                                        {"no-manifest.zip", "2024-06-01T12:00:00Z"},
                                                        {"a.zip", "2024-01-02T01:00:00+01:00"},
                                                        {"b.zip", "2024-01-02T00:00:00Z"},
                                                        {".zip", "2023-01-01T00:00:00Z"},
                                                        {"bogus.zip", "not a time"},
                                                        {"empty-time.zip", ""}}) {
    // The time is given as the manifest spells it: a.zip keeps its +01:00 and "not a time" is
    // passed on as it is.
    expected.push_back({{"filename", name},
                        {"size", std::filesystem::file_size(in_backups(name))},
                        {"createdAt", time}});
  }
  // Those a restore would refuse say why.
  expected[1]["unrestorable"] = std::string(kNoVersion);
  // Index 4 is ".zip" in the order above. The two archives with unreadable times get no mark,
  // since their data version is usable and the time does not decide whether they can be restored.
  expected[4]["unrestorable"] =
      in_backups(".zip") + ": not a zip archive: no end of central directory";
  EXPECT_EQ(call("list_backups"), resolved(expected.dump()));
}

// Each archive a restore would refuse before changing anything is marked with the refusal's text
// in the listing; the others carry no mark.
TEST_F(BackupCommandTest, TheListingMarksWhatARestoreWouldRefuse) {
  // Version 12 is below the 13 in use, and an older version can be restored, so this one is
  // expected without a mark.
  archive("good.zip", {{"tasks/t1.json", "{}"}, {"manifest.json", manifest_of_version(12)}});
  archive("newer.zip", {{"manifest.json", manifest_of_version(99)}});
  archive("escape.zip", {{"../x.json", "{}"}, {"manifest.json", manifest_of_version(13)}});
  store::testing::write_file(in_backups("text.zip"), "not an archive at all");
  const testing::Answer listed = call("list_backups");
  ASSERT_TRUE(listed.resolved) << listed.text;
  std::map<std::string, std::string> marks;
  for (const auto& one : nlohmann::json::parse(listed.text)) {
    // An archive without a mark has no such key at all; it is read as empty text so that one map
    // can hold both kinds.
    marks[one["filename"]] = one.value("unrestorable", "");
  }
  EXPECT_EQ(marks, (std::map<std::string, std::string>{
                       {"good.zip", ""},
                       {"newer.zip",
                        "This backup is from a newer Tessel: its manifest gives data version 99, "
                        "and this Tessel reads data up to version 13. Nothing was changed."},
                       {"escape.zip", in_backups("escape.zip") +
                                          ": cannot restore the entry \"../x.json\": it has a . "
                                          "or .. part"},
                       {"text.zip", in_backups("text.zip") +
                                        ": not a zip archive: no end of central directory"}}));
  for (const auto& [name, mark] : marks) {
    // The unmarked archive is passed over, because restoring it would succeed and replace the
    // folder.
    if (mark.empty()) continue;
    // The listing and the command have to give the same text, so that what the user reads
    // beforehand is what a restore would say.
    EXPECT_EQ(call("restore_backup", nlohmann::json{{"filename", name}}.dump()), rejected(mark))
        << name;
  }
}

TEST_F(BackupCommandTest, RenameAppendsTheExtensionAndNeverReplacesAnArchive) {
  archive("first.zip", {{"manifest.json", manifest_of_version(13)}});
  archive("second.zip", {{"manifest.json", manifest_of_version(12)}});
  const std::string second = read_file_or_missing(in_backups("second.zip"));

  EXPECT_EQ(rename("first.zip", "weekly"), resolved("null"));
  // Only the lower-case extension counts as one, so "weekly.ZIP" gets another and becomes
  // "weekly.ZIP.zip".
  EXPECT_EQ(rename("weekly.zip", "weekly.ZIP"), resolved("null"));
  // Renaming an archive to the name it has succeeds, though a file of that name exists; the rule
  // against replacing must not catch the archive itself.
  EXPECT_EQ(rename("weekly.ZIP.zip", "weekly.ZIP.zip"), resolved("null"));
  // "second" becomes "second.zip", which is taken. The refusal must leave both archives in place,
  // as the names and bytes compared below show.
  EXPECT_EQ(rename("weekly.ZIP.zip", "second"), rejected("File exists (os error 17)"));
  EXPECT_EQ(rename("missing.zip", "other"), rejected("No such file or directory (os error 2)"));
  // Source and target are the same name here, and the missing file must still be reported rather
  // than passed off as nothing to do.
  EXPECT_EQ(rename("missing.zip", "missing"), rejected("No such file or directory (os error 2)"));

  std::vector<std::string> names;
  for (const auto& [name, content] : backup_files()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"second.zip", "weekly.ZIP.zip"}));
  EXPECT_EQ(read_file_or_missing(in_backups("second.zip")), second);
}

TEST_F(BackupCommandTest, NamesMustBeOneElementEndingInZip) {
  archive("kept.zip", {{"manifest.json", manifest_of_version(13)}});
  store::testing::write_file(in_backups("notes.txt"), "x");
  // Each name comes with the form the refusal quotes it in. "notes.txt" exists and is refused for
  // its extension alone. The name with a zero byte is given its length, 9, because a plain literal
  // would end at the zero.
  for (const auto& [name, quoted] : std::vector<std::pair<std::string, std::string>>{
           {"", R"("")"},
           {"/", R"("/")"},
           {"..", R"("..")"},
           {"../kept.zip", R"("../kept.zip")"},
           {"sub/kept.zip", R"("sub/kept.zip")"},
           {"/etc/passwd", R"("/etc/passwd")"},
           {"notes.txt", R"("notes.txt")"},
           {"kept.ZIP", R"("kept.ZIP")"},
           {std::string("kept\0.zip", 9), R"("kept\x00.zip")"}}) {
    for (const char* command : {"delete_backup", "restore_backup"}) {
      EXPECT_EQ(with_name(command, name), rejected(invalid(quoted))) << command << " " << quoted;
    }
    // The new name is a good one, so the refusal can only be about the old name.
    EXPECT_EQ(rename(name, "new"), rejected(invalid(quoted))) << quoted;
  }
  // A new name is quoted as sent, before ".zip" is added.
  for (const auto& [name, quoted] :
       std::vector<std::pair<std::string, std::string>>{{"", R"("")"},
                                                        {"/", R"("/")"},
                                                        {".", R"(".")"},
                                                        {"..", R"("..")"},
                                                        {"a/b", R"("a/b")"},
                                                        {std::string("a\0b", 3), R"("a\x00b")"}}) {
    // The name has to be judged before the extension is added: empty text would otherwise turn
    // into ".zip", which ends as an archive should.
    EXPECT_EQ(rename("kept.zip", name), rejected(invalid(quoted))) << quoted;
  }
  // Still "kept.zip" and "notes.txt", so no refused command removed, renamed or added a file.
  EXPECT_EQ(backup_files().size(), 2u);
  EXPECT_EQ(data_files().size(), 2u);
}

TEST_F(BackupCommandTest, DeleteRemovesOnlyTheNamedArchive) {
  archive("old.zip", {{"manifest.json", manifest_of_version(13)}});
  // A folder whose name passes the name rule, so the refusal below comes from the file system and
  // not from the name check.
  std::filesystem::create_directories(in_backups("folder.zip"));
  EXPECT_EQ(with_name("delete_backup", "missing.zip"),
            rejected("No such file or directory (os error 2)"));
  EXPECT_EQ(with_name("delete_backup", "folder.zip"), rejected("Is a directory (os error 21)"));
  EXPECT_EQ(with_name("delete_backup", "old.zip"), resolved("null"));
  EXPECT_FALSE(exists(in_backups("old.zip")));
  EXPECT_TRUE(exists(in_backups("folder.zip")));
}

TEST_F(BackupCommandTest, TheBackupsFolderIsSavedAndReadAfreshByEveryCommand) {
  const std::string elsewhere = home_ / "elsewhere";
  // The new folder does not exist yet; saving it is accepted, and the backup that follows creates
  // it.
  EXPECT_EQ(call("save_backups_dir", nlohmann::json{{"path", elsewhere}}.dump()), resolved("null"));
  EXPECT_EQ(call("create_backup"), resolved(json_text(kArchive)));
  EXPECT_TRUE(exists(elsewhere + "/" + std::string(kArchive)));
  // The default folder is not made on the side once another one is chosen.
  EXPECT_FALSE(exists(backups()));
  auto config = state_->settings().load();
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->backups_dir, elsewhere);
  // Saving the folder changes that one setting and keeps the rest of the file.
  EXPECT_EQ(config->theme, "neon");

  // An empty path means the default folder again. That one does not exist, so the listing is empty
  // although "elsewhere" holds an archive, which shows that no earlier folder was remembered.
  EXPECT_EQ(call("save_backups_dir", R"({"path": ""})"), resolved("null"));
  EXPECT_EQ(call("list_backups"), resolved("[]"));
}

TEST_F(BackupCommandTest, SettingsThatDoNotDecodeFailEveryBackupCommand) {
  // The text stops after 16 bytes, just where the value should begin, which is why the error names
  // byte 16.
  write_settings(R"({"dataVersion": )");
  const std::string text = locations_.settings_file + ": invalid JSON at byte 16: expected a value";
  EXPECT_EQ(call("list_backups"), rejected(text));
  EXPECT_EQ(call("create_backup"), rejected(text));
  // No archive of this name exists, yet the answer is about the settings: they are read first, as
  // they say where the backups folder is.
  EXPECT_EQ(with_name("delete_backup", "a.zip"), rejected(text));
  EXPECT_EQ(with_name("restore_backup", "a.zip"), rejected(text));
  EXPECT_EQ(rename("a.zip", "b"), rejected(text));
  // Saving has to fail as well, because writing over settings that could not be read would lose
  // what they hold.
  EXPECT_EQ(call("save_backups_dir", R"({"path": "/x"})"), rejected(text));
}

TEST_F(BackupCommandTest, PickBackupsFolderAnswersThePathOrTheEmptyText) {
  // One answer is queued for two calls. The second finds none, which stands for a picker closed
  // without a choice and gives empty text rather than an error.
  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, "/media/usb/backups"});
  EXPECT_EQ(call("pick_backups_folder"), resolved(json_text("/media/usb/backups")));
  EXPECT_EQ(call("pick_backups_folder"), resolved(json_text("")));
  ASSERT_EQ(pickers_.requests.size(), 2u);
  EXPECT_EQ(pickers_.requests[0],
            (PickRequest{PickRequest::Kind::kFolder, "Select backups folder", std::nullopt}));
}

TEST_F(BackupCommandTest, RestoreBringsBackTheFilesAndKeepsTheFolderAsItWas) {
  const auto original = data_files();
  ASSERT_EQ(call("create_backup"), resolved(json_text(kArchive)));
  // The folder is made to differ in each way a restore has to undo: a changed file, an added one,
  // a removed one and another data version.
  write("tasks/t1.json", R"({"id": "t1", "title": "changed"})");
  write("tasks/t2.json", R"({"id": "t2"})");
  std::filesystem::remove(data_dir_ + "/p1/project.json");
  write_settings(R"({"dataVersion": 7, "theme": "neon"})");
  // Taken after the edits, this is what the safety archive is compared with; the earlier copy is
  // what the restored folder is compared with.
  const auto changed = data_files();

  EXPECT_EQ(with_name("restore_backup", kArchive), resolved("null"));
  // Equality over the whole folder also shows that t2.json is gone: a restore replaces the records
  // and does not merge into them.
  EXPECT_EQ(data_files(), original);
  auto config = state_->settings().load();
  ASSERT_TRUE(config.has_value());
  // The version is set from the archive's manifest, replacing the 7 written above, while the theme
  // stays because an archive carries no settings.
  EXPECT_EQ(config->data_version, 13);
  EXPECT_EQ(config->theme, "neon");

  // The folder as it stood is kept in the backups folder, with the version it had, and listed.
  const std::string safety = in_backups("before-restore-20240305-140709.zip");
  EXPECT_EQ(unzip_test(safety), 0);
  // The safety archive has to give version 7, not 13: restoring it later must bring the old
  // version back along with the old files.
  EXPECT_EQ(unzip_entry(safety, "manifest.json"),
            "{\n  \"createdAt\": \"2024-03-05T14:07:09+01:00\",\n  \"dataVersion\": 7\n}");
  for (const auto& [name, content] : changed) EXPECT_EQ(unzip_entry(safety, name), content);
  const testing::Answer listed = call("list_backups");
  EXPECT_NE(listed.text.find(R"("filename":"before-restore-20240305-140709.zip")"),
            std::string::npos)
      << listed.text;

  // A second restore in the same second keeps a safety archive of its own.
  EXPECT_EQ(with_name("restore_backup", kArchive), resolved("null"));
  // The first safety archive is kept next to it, since a restore done twice would otherwise
  // overwrite the only copy of the folder as it stood before the first.
  EXPECT_TRUE(exists(in_backups("before-restore-20240305-140709-2.zip")));
  EXPECT_TRUE(exists(safety));
}

TEST_F(BackupCommandTest, RestoreRefusesAnArchiveItCannotUseAndChangesNothing) {
  const auto original = data_files();
  // Each archive breaks one rule. The version cases run from a missing manifest over a negative
  // and a too large number to 12.5; the others concern an entry's name. The byte ff returns as the
  // three bytes EF BF BD, the Unicode replacement character, because the answer has to be valid
  // UTF-8. The name of 300 letters exceeds the limit of 255 bytes.
  const struct {
    std::string name;
    Entries entries;
    std::string text;
  } cases[] = {
      {"none.zip", {{"tasks/t9.json", "{}"}}, std::string(kNoVersion)},
      {"null.zip", {{"manifest.json", "null"}}, std::string(kNoVersion)},
      {"text.zip", {{"manifest.json", R"({"dataVersion": "13"})"}}, std::string(kNoVersion)},
      {"negative.zip",
       {{"manifest.json", manifest_of_version(-3)}},
       "Tessel can't tell which version this backup is from: its manifest gives data version -3, "
       "which no version of Tessel writes. Nothing was changed."},
      {"escape.zip",
       {{"../x.json", "{}"}, {"manifest.json", manifest_of_version(13)}},
       in_backups("escape.zip") +
           ": cannot restore the entry \"../x.json\": it has a . or .. part"},
      {"newer.zip",
       {{"manifest.json", manifest_of_version(999)}},
       "This backup is from a newer Tessel: its manifest gives data version 999, and this Tessel "
       "reads data up to version 13. Nothing was changed."},
      {"huge.zip",
       {{"manifest.json", R"({"dataVersion": 1e300})"}},
       "This backup is from a newer Tessel: its manifest gives data version 1e+300, and this "
       "Tessel reads data up to version 13. Nothing was changed."},
      {"fraction.zip",
       {{"manifest.json", R"({"dataVersion": 12.5})"}},
       "Tessel can't tell which version this backup is from: its manifest gives data version "
       "12.5, which is not a whole number. Nothing was changed."},
      {"utf8.zip",
       {{"bad\xffutf8.txt", "{}"}, {"manifest.json", manifest_of_version(13)}},
       in_backups("utf8.zip") +
           ": cannot restore the entry \"bad\xEF\xBF\xBDutf8.txt\": its name is not UTF-8"},
      {"long.zip",
       {{std::string(300, 'n'), "{}"}, {"manifest.json", manifest_of_version(13)}},
       in_backups("long.zip") + ": cannot restore the entry \"" + std::string(300, 'n') +
           "\": a name in it is longer than 255 bytes"},
  };
  for (const auto& one : cases) {
    archive(one.name, one.entries);
    EXPECT_EQ(with_name("restore_backup", one.name), rejected(one.text)) << one.name;
  }
  store::testing::write_file(in_backups("plain.zip"), "not an archive at all");
  const testing::Answer plain = with_name("restore_backup", "plain.zip");
  EXPECT_FALSE(plain.resolved);
  // Only the start is compared, which leaves the detailed reason open.
  EXPECT_TRUE(plain.text.starts_with(in_backups("plain.zip") + ": not a zip archive: "))
      << plain.text;

  // A pipe in an archive's place is refused at once rather than waited on.
  ASSERT_EQ(::mkfifo(in_backups("x.zip").c_str(), 0600), 0);
  EXPECT_EQ(with_name("restore_backup", "x.zip"),
            rejected(in_backups("x.zip") + ": not a regular file"));

  // One check after all the refusals is enough: a change made by an earlier one would still show.
  EXPECT_EQ(data_files(), original);
  EXPECT_FALSE(exists(data_dir_ + "/_backup"));
  EXPECT_FALSE(exists(locations_.dir + "/../x.json"));
  EXPECT_EQ(stored_version(), 13);
  // The version is still 13, the newest one, so no refused archive has caused a migration to be
  // offered.
  EXPECT_EQ(call("needs_migration"), resolved("false"));
}

TEST_F(BackupCommandTest, ARestoreThatFailsPartWayChangesNothingAndNamesTheSafetyArchive) {
  const auto original = data_files();
  // Damaged content is found only as its entry is unpacked, after the safety archive is made.
  const std::string content = "content whose checksum is damaged";
  std::filesystem::create_directories(backups());
  // The helper finds the entry to damage by its content. "a.json" is sound and comes first, so the
  // failure falls in the middle of unpacking. The manifest says 12, so a version taken over too
  // early would show against the 13 expected below.
  migration::testing::write_zip_with_bad_checksum(
      in_backups("damaged.zip"),
      {{"a.json", "a"}, {"tasks/t9.json", content}, {"manifest.json", manifest_of_version(12)}},
      content);
  const std::string safety = in_backups("before-restore-20240305-140709.zip");
  // The refusal gives the cause and then the path of the safety archive, so the user knows where
  // the earlier state is kept even though the folder was left alone.
  EXPECT_EQ(with_name("restore_backup", "damaged.zip"),
            rejected(in_backups("damaged.zip") +
                     ": reading an entry: invalid checksum; the data folder as it was before is "
                     "kept in " +
                     safety));
  EXPECT_EQ(data_files(), original);
  // The archive named in the refusal has to be a usable copy, not merely a file that exists.
  for (const auto& [name, value] : original) EXPECT_EQ(unzip_entry(safety, name), value);
  EXPECT_EQ(stored_version(), 13);
}

// Records can be made right after a restore of an archive that holds none of the folders the
// stores open with.
TEST_F(BackupCommandTest, ARestoredFolderIsCompleteForTheCommands) {
  archive("bare.zip",
          {{"p9/project.json", R"({"id": "p9"})"}, {"manifest.json", manifest_of_version(13)}});
  ASSERT_EQ(with_name("restore_backup", "bare.zip"), resolved("null"));
  // The archive brings only "p9", so these folders have to be made by the restore itself; the
  // stores are not opened anew by a restart here.
  for (const char* folder : {"tasks", "reminders", "statuses", "task_groups"}) {
    EXPECT_TRUE(std::filesystem::is_directory(data_dir_ + "/" + folder)) << folder;
  }
}

// A backups folder inside the data folder survives a restore, and so do its archives.
TEST_F(BackupCommandTest, ABackupsFolderInsideTheDataFolderSurvivesARestore) {
  // The hard case for a restore: the archive it reads and the safety archive it writes both lie
  // within the folder whose content it replaces.
  const std::string inside = data_dir_ + "/my-backups";
  EXPECT_EQ(call("save_backups_dir", nlohmann::json{{"path", inside}}.dump()), resolved("null"));
  ASSERT_EQ(call("create_backup"), resolved(json_text(kArchive)));
  write("tasks/t2.json", "{}");
  ASSERT_EQ(with_name("restore_backup", kArchive), resolved("null"));
  EXPECT_TRUE(exists(inside + "/" + std::string(kArchive)));
  EXPECT_TRUE(exists(inside + "/before-restore-20240305-140709.zip"));
  // The rest of the folder is still replaced: only the backups folder is spared.
  EXPECT_FALSE(exists(data_dir_ + "/tasks/t2.json"));
  EXPECT_EQ(unzip_test(inside + "/" + std::string(kArchive)), 0);
}

// The data folder is refused as the backups folder where it is chosen; set there by hand, it
// makes every backup and restore refuse, naming both folders, so no archive in it is ever lost.
TEST_F(BackupCommandTest, TheDataFolderIsNeverTheBackupsFolder) {
  // The refusal repeats the chosen path as it was sent and then names the data folder, so the two
  // may be spelled differently.
  const auto refusal = [&](const std::string& chosen) {
    return rejected(chosen + ": the backups folder is the data folder " + data_dir_ +
                    "; backups need a folder of their own, as a restore replaces what the data "
                    "folder holds");
  };
  EXPECT_EQ(call("save_backups_dir", nlohmann::json{{"path", data_dir_}}.dump()),
            refusal(data_dir_));
  // Another spelling of the same folder: going into p1 and back out ends at the data folder.
  // Comparing the two paths as text would let it through.
  EXPECT_EQ(call("save_backups_dir", nlohmann::json{{"path", data_dir_ + "/p1/.."}}.dump()),
            refusal(data_dir_ + "/p1/.."));
  // A refused choice is not saved, so the default folder stays in use.
  EXPECT_EQ(state_->settings().load()->backups_dir, "");

  // Written straight to the settings file, past the check in the save command; the backup and
  // restore commands therefore need a check of their own.
  write_settings(nlohmann::json{{"dataVersion", 13}, {"backupsDir", data_dir_}}.dump());
  write_zip(data_dir_ + "/backup-20240101-000000.zip",
            {{"tasks/t9.json", "{}"}, {"manifest.json", manifest_of_version(13)}});
  EXPECT_EQ(call("create_backup"), refusal(data_dir_));
  // A record the archive does not hold, so a restore that went ahead would lose it and the
  // comparison below would show that.
  write("p2/project.json", R"({"id": "p2"})");
  const auto before = data_files();
  EXPECT_EQ(with_name("restore_backup", "backup-20240101-000000.zip"), refusal(data_dir_));
  EXPECT_EQ(data_files(), before);
  EXPECT_EQ(unzip_test(data_dir_ + "/backup-20240101-000000.zip"), 0);
}

TEST_F(BackupCommandTest, RestoreWaitsForARunningMigration) {
  archive("other.zip", {{"tasks/t5.json", "{}"}, {"manifest.json", manifest_of_version(12)}});
  const auto original = data_files();
  // Holding the lock exclusively stands in for a running migration.
  std::unique_lock migrating(state_->migration_lock());
  testing::Answer answer;
  std::thread restore([&] { answer = with_name("restore_backup", "other.zip"); });
  // Time enough for a restore that did not wait to change the folder; the next line would then see
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(data_files(), original);
  migrating.unlock();
  // The answer is a plain variable written by the other thread, so it may be read only after the
  // join.
  restore.join();
  EXPECT_EQ(answer, resolved("null"));
  EXPECT_EQ(data_files(), (std::map<std::string, std::string>{{"tasks/t5.json", "{}"}}));
  // Version 12 comes from the restored manifest. The restore does not migrate the data itself; it
  // records the version the files have.
  EXPECT_EQ(stored_version(), 12);
}

// While a restore or a migration holds the folder, a command that reads or writes records waits
// for it to end; the settings commands do not.
TEST_F(BackupCommandTest, RecordCommandsWaitWhileARestoreOrMigrationRuns) {
  std::unique_lock replacing(state_->migration_lock());
  // Read while the reader thread may still be running, so it has to be atomic; the answer itself
  // is read only after the join.
  std::atomic<bool> answered = false;
  testing::Answer answer;
  std::thread reader([&] {
    answer = call("list_projects");
    answered = true;
  });
  // Called on the thread that holds the lock: if this command waited for it, the test would not
  // get past this line.
  EXPECT_EQ(call("get_theme"), resolved(json_text("neon")));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Read after 50 ms in which a command that did not wait would have answered.
  EXPECT_FALSE(answered);
  replacing.unlock();
  reader.join();
  EXPECT_TRUE(answer.resolved) << answer.text;
}

TEST_F(BackupCommandTest, ARestoreWhoseVersionCannotBeRecordedSaysSo) {
  archive("other.zip", {{"tasks/t5.json", "{}"}, {"manifest.json", manifest_of_version(12)}});
  file::testing::FaultyFileSystem faulty;
  // Only the settings go through the faulting file system here; the records are replaced as usual,
  // so the failure comes after the data has been restored.
  reopen_with_settings_on(faulty);
  // New settings take effect by a rename onto the settings file. Failing that step leaves the old
  // file whole, still with version 13.
  faulty.inject(
      {.step = file::testing::Step::kRename, .code = EIO, .path = locations_.settings_file});
  // The answer has to say that the records were replaced, since calling it a failed restore would
  // suggest that the old ones are still there.
  EXPECT_EQ(with_name("restore_backup", "other.zip"),
            rejected("restore succeeded but failed to persist dataVersion: replacing " +
                     locations_.settings_file + ": Input/output error (os error 5)"));
  // The restore's journal stays, so that the next start records the version the data has.
  auto files = data_files();
  // Erasing checks that the journal is there and takes it out, so that the comparison below covers
  // the records alone.
  EXPECT_EQ(files.erase(".tessel-restore/journal"), 1u);
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"tasks/t5.json", "{}"}}));
  // The settings still say 13 while the files are of version 12, and the journal is what keeps
  // that difference from being forgotten.
  EXPECT_EQ(stored_version(), 13);
}

}  // namespace
}  // namespace tessel
