// Nothing in the data folder is lost to a backup, a restore or a migration, whatever kind of entry
// it is: through the commands, on a real data folder holding a name that is not UTF-8, links
// inside and outside the folder, a pipe, a path deeper than a restore accepts and a nested
// "_backup" folder. create_backup and a migration's safety backup refuse, naming the entry, and
// change nothing; restore_backup keeps in its safety archive, byte for byte (checked with
// Info-ZIP), or moves into the kept-aside folder it answers, every entry that was there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "shared/data_folder.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/data_state.hpp"
#include "support/temp_folder.hpp"

namespace tessel {
namespace {

using migration::testing::unzip_entry;
using migration::testing::unzip_test;
using store::testing::read_file_or_missing;
using testing::rejected;
using testing::resolved;

namespace fs = std::filesystem;

// Every entry under `folder` but folders, by relative path: a file's content, "-> target" for a
// link, "<pipe>" for a pipe. Folders a restore replaced, still being removed, are left out.
std::map<std::string, std::string> entries_of(const std::string& folder) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(folder)) return entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const auto& entry = *it;
    const std::string relative = entry.path().lexically_relative(folder).string();
    if (relative.starts_with(".tessel-replaced-")) {
      it.disable_recursion_pending();
      continue;
    }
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

std::string json_text(std::string_view text) { return nlohmann::json(text).dump(); }

class BackupEntriesTest : public testing::DataStateTest {
 protected:
  BackupEntriesTest() {
    write_settings(R"({"dataVersion": 13})");
    write("p1/project.json", R"({"id": "p1", "name": "P"})");
    // A wiki page whose record file is a link to a file elsewhere in the data folder.
    const testing::Answer page =
        call("create_wiki_page", R"({"projectId": "p1", "parentPageId": "", "title": "Linked"})");
    EXPECT_TRUE(page.resolved) << page.text;
    page_id_ = nlohmann::json::parse(page.text)["id"];
    const std::string record = data_dir_ + "/p1/wiki/" + page_id_ + ".json";
    fs::create_directories(data_dir_ + "/p1/sources");
    fs::rename(record, data_dir_ + "/p1/sources/page.json");
    fs::create_symlink("../sources/page.json", record);
  }

  // Adds one entry of each kind no archive can hold; returns their relative paths as a restore
  // moves them aside.
  std::set<std::string> add_what_no_archive_holds() {
    write("p1/wiki/bad\xff.json", "a name that is not UTF-8");
    write("p1/_backup/x.json", "a folder no backup holds");
    store::testing::write_file(home_ / "outside/file.txt", "outside");
    fs::create_symlink(home_ / "outside/file.txt", data_dir_ + "/out.json");
    fs::create_symlink("p1", data_dir_ + "/to_folder");
    EXPECT_EQ(::mkfifo((data_dir_ + "/pipe.json").c_str(), 0600), 0);
    write(deep_folder() + "/f.json", "too deep to restore");
    return {"p1/wiki/bad\xff.json",   "p1/_backup/x.json", "out.json", "to_folder", "pipe.json",
            deep_folder() + "/f.json"};
  }

  std::vector<std::string> listed_page_titles() {
    const testing::Answer listed = call("list_wiki_pages", R"({"projectId": "p1"})");
    EXPECT_TRUE(listed.resolved) << listed.text;
    std::vector<std::string> titles;
    for (const auto& page : nlohmann::json::parse(listed.text)) titles.push_back(page["title"]);
    return titles;
  }

  std::string backups() const { return locations_.default_backups_dir(); }

  std::string page_id_;
};

TEST_F(BackupEntriesTest, ALinkedWikiPageSurvivesABackupAndItsRestore) {
  EXPECT_EQ(listed_page_titles(), std::vector<std::string>{"Linked"});
  const testing::Answer made = call("create_backup");
  ASSERT_TRUE(made.resolved) << made.text;
  const std::string archive = nlohmann::json::parse(made.text);
  EXPECT_EQ(unzip_test(backups() + "/" + archive), 0);
  const testing::Answer restored =
      call("restore_backup", nlohmann::json{{"filename", archive}}.dump());
  EXPECT_EQ(restored, resolved("null"));
  EXPECT_EQ(listed_page_titles(), std::vector<std::string>{"Linked"});
}

TEST_F(BackupEntriesTest, CreateBackupRefusesWhatNoArchiveHoldsNamingItAndChangesNothing) {
  write("p1/wiki/bad\xff.json", "a name that is not UTF-8");
  const auto before = entries_of(data_dir_);
  EXPECT_EQ(call("create_backup"),
            rejected(data_dir_ + "/p1/wiki/bad\xEF\xBF\xBD.json: a file name that is not UTF-8 "
                                 "cannot be archived"));
  fs::remove(data_dir_ + "/p1/wiki/bad\xff.json");
  ASSERT_EQ(::mkfifo((data_dir_ + "/pipe.json").c_str(), 0600), 0);
  EXPECT_EQ(call("create_backup"),
            rejected(data_dir_ + "/pipe.json: a pipe, socket or device cannot be archived"));
  EXPECT_FALSE(fs::exists(backups()) && !fs::is_empty(backups()));
}

TEST_F(BackupEntriesTest, ARestoreKeepsEveryEntryInItsSafetyArchiveOrAside) {
  const testing::Answer made = call("create_backup");
  ASSERT_TRUE(made.resolved) << made.text;
  const std::string archive = nlohmann::json::parse(made.text);
  const std::set<std::string> no_archive_holds = add_what_no_archive_holds();
  write("tasks/later.json", R"({"id": "later"})");
  const auto before = entries_of(data_dir_);

  const testing::Answer restored =
      call("restore_backup", nlohmann::json{{"filename", archive}}.dump());
  const std::string kept = backups() + "/kept-aside-20240305-140709";
  EXPECT_EQ(restored, resolved(json_text(kept)));
  const std::string safety = backups() + "/before-restore-20240305-140709.zip";
  EXPECT_EQ(unzip_test(safety), 0);
  const auto after = entries_of(data_dir_);
  const auto aside = entries_of(kept);
  std::set<std::string> moved;
  for (const auto& [relative, was] : before) {
    // The settings file stays in place, its data version recorded afresh.
    if (relative == "settings.json") continue;
    if (after.contains(relative) && after.at(relative) == was) continue;
    if (aside.contains(relative)) {
      EXPECT_EQ(aside.at(relative), was) << relative;
      moved.insert(relative);
      continue;
    }
    const std::string content =
        was.starts_with("-> ") ? read_file_or_missing(data_dir_ + "/p1/sources/page.json") : was;
    EXPECT_EQ(unzip_entry(safety, relative), content) << relative;
  }
  EXPECT_EQ(moved, no_archive_holds);
  EXPECT_EQ(read_file_or_missing(home_ / "outside/file.txt"), "outside");
  EXPECT_EQ(listed_page_titles(), std::vector<std::string>{"Linked"});
  EXPECT_EQ(unzip_entry(safety, "tasks/later.json"), R"({"id": "later"})");
}

// A migration whose safety backup cannot hold everything stops there, naming the entry, with
// nothing changed, and runs once the entry is moved away.
TEST_F(BackupEntriesTest, AMigrationStopsAtItsSafetyBackupWithNothingChanged) {
  write_settings(R"({"dataVersion": 12})");
  write("tasks/t1.json", R"({"id": "t1", "createdAt": "2024-01-01T00:00:00Z"})");
  write("tasks/bad\xff.json", "{}");
  const auto before = entries_of(data_dir_);
  const std::string text =
      data_dir_ + "/tasks/bad\xEF\xBF\xBD.json: a file name that is not UTF-8 cannot be archived";
  EXPECT_EQ(call("run_migration", R"({"onEvent": "__CHANNEL__:7"})"), rejected(text));
  EXPECT_EQ(page_->events_of(7).back(),
            nlohmann::ordered_json({{"name", "migration:error"}, {"payload", text}}).dump());
  EXPECT_EQ(entries_of(data_dir_), before);
  EXPECT_EQ(stored_version(), 12);
  EXPECT_EQ(call("needs_migration"), resolved("true"));

  fs::rename(data_dir_ + "/tasks/bad\xff.json", home_ / "moved-away.json");
  EXPECT_EQ(call("run_migration", R"({"onEvent": "__CHANNEL__:8"})"), resolved("null"));
  EXPECT_EQ(stored_version(), 13);
}

// A rolled-back migration keeps what its safety archive left out (a nested "_backup" folder) in a
// kept-aside folder, which its event names.
TEST_F(BackupEntriesTest, ARollbackMovesAsideWhatItsArchiveLeftOut) {
  write_settings(R"({"dataVersion": 10})");
  write("tasks/a.json", R"({"id": "a"})");
  write("tasks/z.json", "{");
  write("p1/_backup/x.json", "a folder no backup holds");
  const auto before = entries_of(data_dir_);
  EXPECT_EQ(call("run_migration", R"({"onEvent": "__CHANNEL__:7"})"), resolved("null"));
  const auto last = nlohmann::json::parse(page_->events_of(7).back());
  EXPECT_EQ(last["name"], "migration:rolled-back");
  const std::string kept = backups() + "/kept-aside-20240305-140709";
  EXPECT_TRUE(
      last["payload"].get<std::string>().ends_with("; what no backup holds was moved to " + kept))
      << last["payload"];
  EXPECT_EQ(read_file_or_missing(kept + "/p1/_backup/x.json"), "a folder no backup holds");
  // The wiki page's link comes back as the file it led to, which is what its archive holds.
  auto expected = before;
  expected.erase("p1/_backup/x.json");
  const std::string page = "p1/wiki/" + page_id_ + ".json";
  expected[page] = expected.at("p1/sources/page.json");
  EXPECT_EQ(entries_of(data_dir_), expected);
}

}  // namespace
}  // namespace tessel
