/*
 * Runs the settings Store against a real folder tree under a temporary home and checks what each
 * call leaves on disk as well as what it returns. Each test gets its own home, Locations and
 * Store, plants a file, folder or link where the settings belong, calls load_for_startup, update
 * or save, and then compares config, error text, folder listing and modes. The clock is fixed, so
 * the names of temporary files and kept copies can be written out in advance. Listing the folder
 * after a call is how a leftover temporary file is noticed.
 */
#include "tessel/settings/store.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/listing.hpp"
#include "support/temp_folder.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::settings {
namespace {

using store::testing::exists;
using store::testing::make_folder;
using store::testing::mode_of;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::names_in;
using testing::texts;

// 2024-05-06T07:08:09.000000123Z, the time that names temporary files and kept copies.
const time::GoTime kSaveTime{1714979289, 123, 0};
// kSaveTime as one number: the seconds 1714979289 followed by the 123 nanoseconds padded to nine
// digits, 000000123.
constexpr std::string_view kSaveNanos = "1714979289000000123";

// Gives the exact bytes expected of a file holding nothing but the defaults, built with the same
// encoder the other expectations use; the first test spells the layout out by hand.
std::string defaults_file(const Locations& locations) {
  Config config;
  config.apply_defaults(locations);
  return gocompat::json::to_vec_indent(config).value();
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest()
      : locations_(Locations::under_home(home_.path())),
        store_(locations_, file::posix_file_system(),
               std::make_shared<clock::FixedClock>(kSaveTime)) {}

  const std::string& file() const { return locations_.settings_file; }
  const std::string& dir() const { return locations_.dir; }

  // The order of these three matters: members are initialised as declared, locations_ reads the
  // path of home_, and store_ is given locations_. Destruction runs backwards, so the store is
  // gone before its folder.
  TempFolder home_;
  Locations locations_;
  Store store_;
};

TEST_F(SettingsStoreTest, FirstStartWritesTheDefaultsAndASecondStartChangesNothing) {
  const Startup first = store_.load_for_startup();
  EXPECT_TRUE(first.warnings.empty());
  EXPECT_EQ(first.config.json_data_dir, dir());
  EXPECT_EQ(first.config.backups_dir, dir() + "-backups");

  const std::string written = read_file_or_missing(file());
  // Doubled braces stand for single ones in a fmt string, and {0} is filled with the settings
  // folder in both places. The text ends at the last brace, without a newline.
  EXPECT_EQ(written, fmt::format(R"({{
  "jsonDataDir": "{0}",
  "attachmentsDir": "",
  "backupsDir": "{0}-backups",
  "atlassianEmail": "",
  "atlassianJiraToken": "",
  "atlassianConfluenceToken": "",
  "overviewFilters": {{
    "projectFilter": "",
    "resourceType": "",
    "priorityFilter": ""
  }},
  "reminderPanelProject": "",
  "dueWindows": {{
    "reminderDays": 0,
    "deadlineDays": 0
  }},
  "dataVersion": 0,
  "theme": ""
}})",
                                 dir()));
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(mode_of(dir()), 0700u);
  // The parent folders that the store had to make on the way are private too, not just the last
  // one.
  EXPECT_EQ(mode_of(home_ / "Library"), 0700u);
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"settings.json"});

  // Equal bytes alone would not show that nothing was written: a save renames a new file into
  // place, which changes the inode number. An unchanged st_ino shows that the second start saved
  // nothing.
  struct stat before {};
  ASSERT_EQ(::stat(file().c_str(), &before), 0);
  const Startup second = store_.load_for_startup();
  EXPECT_TRUE(second.warnings.empty());
  EXPECT_EQ(second.config, first.config);
  struct stat after {};
  ASSERT_EQ(::stat(file().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(read_file_or_missing(file()), written);
}

// An unknown resource type such as "Tasks" becomes "all" without a warning, while an unknown theme
// such as "neon!" would not be tested here: the theme is plain text and "neon" is kept as read.
TEST_F(SettingsStoreTest, StartupFillsAnEmptyFolderOrAnInvalidFilterAndKeepsTheRest) {
  write_file(file(), R"({"jsonDataDir": "/data", "theme": "neon",
                         "overviewFilters": {"resourceType": "Tasks"}, "unknown": 1})");
  const Startup startup = store_.load_for_startup();
  EXPECT_TRUE(startup.warnings.empty());
  EXPECT_EQ(startup.config.json_data_dir, "/data");
  EXPECT_EQ(startup.config.theme, "neon");
  EXPECT_EQ(startup.config.overview_filters.resource_type, "all");
  // load adds no defaults of its own, so equality here means that the start-up wrote the filled
  // values back to the file.
  EXPECT_EQ(store_.load().value(), startup.config);
}

// One value of the wrong type makes the whole file undecodable, even though the token before it
// reads well. The original bytes must survive in the copy, since the defaults take over the
// settings path.
TEST_F(SettingsStoreTest, AnUndecodableFileIsKeptBesideTheDefaultsThatReplaceIt) {
  const std::string hand_edited = R"({"atlassianJiraToken": "jira-secret", "dataVersion": "x"})";
  write_file(file(), hand_edited);

  const Startup startup = store_.load_for_startup();
  EXPECT_EQ(texts(startup.warnings),
            std::vector<std::string>{file() + ": cannot read string into int"});
  EXPECT_EQ(read_file_or_missing(file()), defaults_file(locations_));
  const std::string kept = fmt::format("{}.corrupt-{}", file(), kSaveNanos);
  EXPECT_EQ(read_file_or_missing(kept), hand_edited);
  // The copy still holds the token, so it needs the same private mode as the settings file.
  EXPECT_EQ(mode_of(kept), 0600u);
  EXPECT_EQ(names_in(dir()),
            (std::vector<std::string>{"settings.json",
                                      fmt::format("settings.json.corrupt-{}", kSaveNanos)}));
}

// Unlike a start, an update neither sets the file aside nor falls back to defaults. The callback
// must not run either: a change applied to an empty record would overwrite what the user could
// still repair.
TEST_F(SettingsStoreTest, AnUpdateRefusesAnUndecodableFileAndLeavesItAlone) {
  write_file(file(), "{");
  bool changed = false;
  const auto updated = store_.update([&](Config& config) {
    changed = true;
    config.theme = "neon";
  });
  ASSERT_FALSE(updated.has_value());
  EXPECT_EQ(updated.error().display(), file() + ": invalid JSON at byte 1: expected a string key");
  EXPECT_FALSE(changed);
  EXPECT_EQ(read_file_or_missing(file()), "{");
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsReportedAndLeftAlone) {
  // A folder in place of the file opens but cannot be read as one, which gives error 21. The start
  // still returns usable defaults in memory, but makes no ".corrupt-" copy, and update returns the
  // same text as its error.
  make_folder(file());
  const Startup startup = store_.load_for_startup();
  EXPECT_EQ(texts(startup.warnings),
            std::vector<std::string>{"reading " + file() + ": Is a directory (os error 21)"});
  EXPECT_EQ(startup.config.json_data_dir, dir());
  EXPECT_TRUE(std::filesystem::is_directory(file()));
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(store_.update([](Config&) {}).error().display(),
            "reading " + file() + ": Is a directory (os error 21)");
}

TEST_F(SettingsStoreTest, NoWarningShowsAToken) {
  // Each content fails to decode in a different way: a token without quotes, a list or a number
  // where text belongs, and token text where an object belongs.
  for (std::string_view content : {
           R"({"atlassianJiraToken": "tok-123456", "atlassianConfluenceToken": tok-654321})",
           R"({"atlassianJiraToken": ["tok-123456"]})",
           R"({"atlassianConfluenceToken": "tok-654321", "dueWindows": "tok-123456"})",
           R"({"atlassianJiraToken": 123456})",
       }) {
    write_file(file(), content);
    for (const std::string& text : texts(store_.load_for_startup().warnings)) {
      // Searching for the digits alone also catches a token quoted in part or given as a number,
      // without its "tok-" prefix.
      EXPECT_EQ(text.find("123456"), std::string::npos) << text;
      EXPECT_EQ(text.find("654321"), std::string::npos) << text;
    }
  }
}

// Keys match whatever their case, and the rewrite uses the standard spelling. The unknown "extra"
// is dropped, folders missing from the file stay empty, and a negative number of days is stored as
// given.
TEST_F(SettingsStoreTest, UpdateRewritesTheWholeRecordWithoutDefaults) {
  write_file(file(), R"({"THEME": "paper", "extra": true, "dueWindows": {"REMINDERDAYS": 3}})");
  ASSERT_TRUE(store_.update([](Config& config) { config.due_windows.deadline_days = -5; }));
  Config expected;
  expected.theme = "paper";
  expected.due_windows = {.reminder_days = 3, .deadline_days = -5};
  EXPECT_EQ(read_file_or_missing(file()), gocompat::json::to_vec_indent(expected).value());
}

// A missing file counts as an empty record for update, not as an error; filling in the default
// folders is left to the start-up.
TEST_F(SettingsStoreTest, TheFirstUpdateOfAMissingFileCreatesItWithTheChangeOnly) {
  ASSERT_TRUE(store_.update([](Config& config) { config.data_version = 13; }));
  Config expected;
  expected.data_version = 13;
  EXPECT_EQ(store_.load().value(), expected);
  EXPECT_EQ(mode_of(file()), 0600u);
}

TEST_F(SettingsStoreTest, SavingReplacesAWiderModeWith0600) {
  write_file(file(), "{}");
  // chmod is not subject to the umask, so the file surely has the wider mode before the update.
  ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
  ASSERT_TRUE(store_.update([](Config& config) { config.theme = "neon"; }));
  EXPECT_EQ(mode_of(file()), 0600u);
}

TEST_F(SettingsStoreTest, SavingThroughASymbolicLinkReplacesItsDestination) {
  const std::string real = home_ / "elsewhere/real.json";
  write_file(real, "{}");
  make_folder(dir());
  // A relative target is read from the folder holding the link: three steps up from the settings
  // folder lead to the home folder.
  ASSERT_EQ(::symlink("../../../elsewhere/real.json", file().c_str()), 0);

  ASSERT_TRUE(store_.update([](Config& config) { config.theme = "paper"; }));
  EXPECT_EQ(store_.load().value().theme, "paper");
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  // Neither the folder of the destination nor that of the link may keep a temporary file.
  EXPECT_EQ(names_in(home_ / "elsewhere"), std::vector<std::string>{"real.json"});
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsStoreTest, SavingThroughADanglingRelativeLinkCreatesItsDestination) {
  make_folder(dir());
  // Neither "nested" nor "deeper" exists yet, so the save has to make both before it can write the
  // file.
  ASSERT_EQ(::symlink("nested/deeper/real.json", file().c_str()), 0);

  ASSERT_TRUE(store_.update([](Config& config) { config.theme = "neon"; }));
  const std::string real = dir() + "/nested/deeper/real.json";
  EXPECT_EQ(mode_of(dir() + "/nested"), 0700u);
  EXPECT_EQ(store_.load().value().theme, "neon");
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_EQ(mode_of(real), 0600u);
}

TEST_F(SettingsStoreTest, SavingThroughADanglingLinkInALinkedFolderWritesTheFileTheLinkNames) {
  // The settings folder is reached through a link, and settings.json names a file beside the
  // folder's real place: the system reads "../other" from there, not from the path taken.
  make_folder(home_ / "real/hearthdesk");
  make_folder(home_ / "Library/Application Support");
  // Only the parent was made above, because symlink fails when something already stands at dir().
  ASSERT_EQ(::symlink((home_ / "real/hearthdesk").c_str(), dir().c_str()), 0);
  ASSERT_EQ(::symlink("../other/settings.json", file().c_str()), 0);

  ASSERT_TRUE(store_.update([](Config& config) { config.theme = "neon"; }));
  EXPECT_EQ(store_.load().value().theme, "neon");
  EXPECT_EQ(mode_of(home_ / "real/other/settings.json"), 0600u);
  // Joining the target to dir() as text would have led to this folder instead of "real/other".
  EXPECT_FALSE(exists(home_ / "Library/Application Support/other"));
}

TEST_F(SettingsStoreTest, SavingFailsWhenAllHundredTemporaryNamesAreTaken) {
  make_folder(dir());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Takes attempts 0 to 99 under the names the store will try, which are predictable because it
    // runs in this process with the fixed clock.
    write_file(fmt::format("{}/.settings-{}-{}-{}.json", dir(), ::getpid(), kSaveNanos, attempt),
               "");
  }
  const auto saved = store_.update([](Config& config) { config.theme = "neon"; });
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().display(),
            "creating a temporary file in " + dir() + ": no free temporary file name");
  EXPECT_FALSE(exists(file()));
  // The hundred planted files are still there and nothing was added.
  EXPECT_EQ(names_in(dir()).size(), 100u);
}

TEST_F(SettingsStoreTest, ATakenTemporaryNameMovesOnToTheNextAttempt) {
  make_folder(dir());
  const std::string first = fmt::format("{}/.settings-{}-{}-0.json", dir(), ::getpid(), kSaveNanos);
  write_file(first, "someone else's");
  ASSERT_TRUE(store_.update([](Config& config) { config.theme = "neon"; }));
  EXPECT_EQ(read_file_or_missing(first), "someone else's");
  // The two names are the planted file and settings.json; the temporary file of the later attempt
  // was renamed away.
  EXPECT_EQ(names_in(dir()).size(), 2u);
}

TEST_F(SettingsStoreTest, AFailedRenameLeavesNoTemporaryFile) {
  // Creating a file below settings.json turns that path into a folder, so the final rename cannot
  // replace it. The test calls save because update would already fail on reading.
  write_file(file() + "/inside", "x");
  const auto saved = store_.save(Config{});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().display(), "replacing " + file() + ": Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeIsReported) {
  // With a regular file at "Library" nothing can be made below it; the error names the whole
  // settings folder, not the part that stood in the way.
  write_file(home_ / "Library", "a file where a folder should be");
  const auto saved = store_.save(Config{});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().display(), "creating " + dir() + ": Not a directory (os error 20)");
}

// Each update must read, change and write as one step. If two threads both read version 5, both
// would write 6 and one count would be lost; 8 threads with 6 updates each must end at 48.
TEST_F(SettingsStoreTest, ConcurrentUpdatesLoseNoChange) {
  constexpr int kThreads = 8;
  constexpr int kUpdatesEach = 6;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // The thread number is captured by value because the loop variable moves on; the fixture
    // outlives the threads, which are joined below.
    threads.emplace_back([this, thread] {
      for (int update = 0; update < kUpdatesEach; ++update) {
        // Every thread counts the shared version up and also sets a key of its own.
        ASSERT_TRUE(store_.update([&](Config& config) {
          config.data_version += 1;
          if (thread == 0) config.due_windows.reminder_days = update + 1;
          if (thread == 1) config.theme = fmt::format("theme-{}", update);
        }));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const Config config = store_.load().value();
  EXPECT_EQ(config.data_version, kThreads * kUpdatesEach);
  // One thread's updates keep their order, so its last value stays: 6 days from thread 0 and
  // "theme-5" from thread 1.
  EXPECT_EQ(config.due_windows.reminder_days, kUpdatesEach);
  EXPECT_EQ(config.theme, fmt::format("theme-{}", kUpdatesEach - 1));
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace tessel::settings
