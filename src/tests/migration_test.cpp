// The migration commands through the dispatcher against a real data folder: needs_migration's
// answer, and the events run_migration sends on the page's channel for every outcome of a run,
// with its answer and what it leaves on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "shared/data_folder.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/data_state.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/migration/runner.hpp"

namespace tessel {
namespace {

using migration::runner::STEPS;
using store::testing::exists;
using store::testing::read_file_or_missing;
using testing::rejected;
using testing::resolved;

// Sent first by each run here that gets past the channel check, even one that is then refused or
// fails.
const std::string kStart = R"({"name":"migration:start"})";

// The payload is a bare number, unlike the quoted text that `event` writes.
std::string done(std::int64_t version) {
  return R"({"name":"migration:done","payload":)" + std::to_string(version) + "}";
}

std::string event(std::string_view name, std::string_view payload) {
  return nlohmann::ordered_json{{"name", name}, {"payload", payload}}.dump();
}

// Events are compared as text, so the order of the keys counts. The plain JSON type would sort
// them and put `description` first; the ordered one keeps them as written. `index` counts from 1.
std::string progress(int index, int count, const migration::runner::Step& step) {
  return nlohmann::ordered_json{{"name", "migration:progress"},
                                {"payload",
                                 {{"stepIndex", index},
                                  {"stepCount", count},
                                  {"version", step.version},
                                  {"description", step.description}}}}
      .dump();
}

// The first step leads to version 5, so version 13 is `STEPS[8]`, the ninth and last. Nothing
// checks the range: `version` must be from 5 to 13.
const migration::runner::Step& step_of(std::int64_t version) { return STEPS[version - 5]; }

class MigrationCommandTest : public testing::DataStateTest {
 protected:
  // Runs a migration with its events on channel 7.
  testing::Answer run() { return call("run_migration", R"({"onEvent": "__CHANNEL__:7"})"); }
  // Events pile up over all runs on the same page. A test that wants those of one run alone puts a
  // new page in `page_` first.
  std::vector<std::string> events() const { return page_->events_of(7); }

  bool needs_migration() {
    const testing::Answer answer = call("needs_migration");
    EXPECT_TRUE(answer.resolved) << answer.text;
    return answer.text == "true";
  }

  // The raw bytes, so that a test can show the file was not even rewritten with equal content.
  std::string settings_bytes() const { return read_file_or_missing(locations_.settings_file); }

  // The safety archive a run makes at the fixed clock's time.
  std::string safety_archive() const {
    // The clock does not move, so each run in a test that makes an archive gives it this same
    // name.
    return locations_.default_backups_dir() + "/before-migration-20240305-140709.zip";
  }
};

TEST_F(MigrationCommandTest, NeedsMigrationUnlessTheSettingsGiveACurrentVersion) {
  // The line runs between 12 and 13, and any higher version counts as current. Settings that do
  // not decode, and a version of -1, also answer true: the run is then what explains the refusal.
  const struct {
    const char* settings;
    bool needed;
  } cases[] = {
      {R"({"dataVersion": 13})", false}, {R"({"dataVersion": 4294967309})", false},
      {R"({"dataVersion": 12})", true},  {R"({"dataVersion": 0})", true},
      {R"({"dataVersion": -1})", true},  {R"({"dataVersion": )", true},
  };
  for (const auto& one : cases) {
    write_settings(one.settings);
    EXPECT_EQ(needs_migration(), one.needed) << one.settings;
    // Asking must leave the file as it was, even when it does not decode.
    EXPECT_EQ(settings_bytes(), one.settings);
  }
}

TEST_F(MigrationCommandTest, AFreshFolderIsStampedWithoutAnArchiveAndThenIsCurrent) {
  write_settings(R"({"dataVersion": 0})");
  // An archive in `_backup` does not count as data, so the folder still passes for a fresh one.
  write("_backup/old.zip", "an older safety archive");
  EXPECT_TRUE(needs_migration());

  EXPECT_EQ(run(), resolved("null"));
  // Neither a backed-up nor a progress event: with no data there is nothing to save or to upgrade,
  // and only the version is written.
  EXPECT_EQ(events(), (std::vector<std::string>{kStart, done(13)}));
  EXPECT_EQ(stored_version(), 13);
  EXPECT_EQ(migration::testing::files_of(data_dir_ + "/_backup").size(), 1u);

  const std::string stamped = settings_bytes();
  EXPECT_EQ(run(), resolved("null"));
  // The page is the same, so the second run's two events follow those of the first.
  EXPECT_EQ(events(), (std::vector<std::string>{kStart, done(13), kStart, done(13)}));
  EXPECT_EQ(settings_bytes(), stamped);
  EXPECT_FALSE(needs_migration());
}

TEST_F(MigrationCommandTest, AGonePageDoesNotStopTheRun) {
  // The page still records what it is sent, so the events below show that the run kept sending and
  // went on to the end.
  page_->delivers = false;
  EXPECT_EQ(run(), resolved("null"));
  EXPECT_EQ(events(), (std::vector<std::string>{kStart, done(13)}));
  EXPECT_EQ(stored_version(), 13);
}

TEST_F(MigrationCommandTest, ACurrentFolderIsDoneWithItsVersionAsStored) {
  // With a task present the folder is not a fresh one, so it is the stored version alone that ends
  // the run early.
  write("tasks/t1.json", "{}");
  // The second number is 2^32 + 13. Cut to 32 bits it would read as 13, so finding it whole in the
  // event and in the file shows that versions keep all 64 bits. 20 is above the latest version and
  // is not lowered to 13.
  for (const std::int64_t stored : {std::int64_t{20}, std::int64_t{4294967309}}) {
    page_ = std::make_shared<testing::RecordingPage>();
    write_settings(R"({"dataVersion": )" + std::to_string(stored) + "}");
    EXPECT_EQ(run(), resolved("null"));
    EXPECT_EQ(events(), (std::vector<std::string>{kStart, done(stored)}));
    EXPECT_EQ(settings_bytes(), R"({"dataVersion": )" + std::to_string(stored) + "}");
  }
  EXPECT_FALSE(exists(data_dir_ + "/_backup"));
}

TEST_F(MigrationCommandTest, RefusalsSayWhyAndChangeNothing) {
  write("tasks/t1.json", "{}");
  // The first text is 16 bytes long: the brace, 13 for the quoted key, the colon and the space.
  // The value is missing right after them, hence byte 16.
  const struct {
    std::string settings;
    std::string refusal;
  } cases[] = {
      {R"({"dataVersion": )", "Tessel cannot read its settings: " + locations_.settings_file +
                                  ": invalid JSON at byte 16: expected a value"},
      {R"({"dataVersion": -1})",
       "Tessel can't tell which version this data is from: dataVersion in settings.json is -1, "
       "which no version of Tessel writes. Nothing was changed."},
  };
  for (const auto& one : cases) {
    page_ = std::make_shared<testing::RecordingPage>();
    write_settings(one.settings);
    // A refusal still resolves the command; the page learns of it from the event alone. Only
    // errors reject.
    EXPECT_EQ(run(), resolved("null"));
    EXPECT_EQ(events(),
              (std::vector<std::string>{kStart, event("migration:refused", one.refusal)}));
    EXPECT_EQ(settings_bytes(), one.settings);
  }
  EXPECT_EQ(data_files(), (std::map<std::string, std::string>{{"tasks/t1.json", "{}"}}));
  EXPECT_FALSE(exists(data_dir_ + "/_backup"));
}

TEST_F(MigrationCommandTest, ADataFolderThatCannotBeReadIsRefused) {
  const std::string data = home_ / "data";
  data_dir_ = data;
  // The state is reopened before a file takes the folder's place, so it is the run that meets the
  // file and not the opening. Listing a plain file as a folder gives the system's error 20.
  reopen_with_settings_on(file::posix_file_system());
  std::filesystem::remove_all(data);
  store::testing::write_file(data, "a file where the data folder should be");
  store::testing::write_file(locations_.settings_file, R"({"dataVersion": 0})");

  EXPECT_EQ(run(), resolved("null"));
  EXPECT_EQ(events(),
            (std::vector<std::string>{
                kStart, event("migration:refused", "Tessel cannot read its data folder: " + data +
                                                       ": Not a directory (os error 20)")}));
  EXPECT_EQ(stored_version(), 0);
}

TEST_F(MigrationCommandTest, ABehindFolderIsBackedUpMigratedAndRecorded) {
  write_settings(R"({"dataVersion": 12})");
  const std::string task = R"({"id": "t1", "createdAt": "2024-01-01T00:00:00Z"})";
  write("tasks/t1.json", task);

  EXPECT_EQ(run(), resolved("null"));
  // From 12 to 13 there is one step, so progress is 1 of 1. The archive is announced before it, as
  // no step may run without one.
  EXPECT_EQ(events(),
            (std::vector<std::string>{kStart, event("migration:backed-up", safety_archive()),
                                      progress(1, 1, step_of(13)), done(13)}));
  EXPECT_EQ(stored_version(), 13);
  // The step has rewritten the task, while the archive still holds the old bytes, so it was made
  // before the step ran.
  EXPECT_NE(data_files().at("tasks/t1.json"), task);
  EXPECT_EQ(migration::testing::unzip_test(safety_archive()), 0);
  EXPECT_EQ(migration::testing::unzip_entry(safety_archive(), "tasks/t1.json"), task);
}

TEST_F(MigrationCommandTest, DataWithoutAVersionRunsEveryStep) {
  // Version 0 together with data is not taken for a fresh folder: all nine steps run, from version
  // 5 to 13.
  write_settings(R"({"dataVersion": 0})");
  write("tasks/t1.json", R"({"id": "t1"})");

  EXPECT_EQ(run(), resolved("null"));
  std::vector<std::string> expected = {kStart, event("migration:backed-up", safety_archive())};
  // The event counts from 1 and the table from 0: the first event is 1 of 9 with `STEPS[0]`, the
  // last 9 of 9 with `STEPS[8]`.
  for (int index = 1; index <= 9; ++index) expected.push_back(progress(index, 9, STEPS[index - 1]));
  expected.push_back(done(13));
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(stored_version(), 13);
}

TEST_F(MigrationCommandTest, ASafetyArchiveThatCannotBeWrittenEndsWithAnError) {
  write_settings(R"({"dataVersion": 12})");
  // The folder cannot be made where a file has its name, which gives the system's error 17.
  write("tasks/t1.json", "{}");
  // A file where the backups folder should be.
  store::testing::write_file(locations_.default_backups_dir(), "not a folder");
  const std::string text = locations_.default_backups_dir() + ": File exists (os error 17)";

  // The rejection and the error event carry the same text.
  EXPECT_EQ(run(), rejected(text));
  EXPECT_EQ(events(), (std::vector<std::string>{kStart, event("migration:error", text)}));
  // No progress event was sent and the version is unchanged: without an archive the run ends
  // before its first step.
  EXPECT_EQ(stored_version(), 12);
}

TEST_F(MigrationCommandTest, AFailingStepIsRolledBackFromTheSafetyArchive) {
  // From 10 there are three steps to go, 11 to 13. The first fails, so its progress event is the
  // only one.
  write_settings(R"({"dataVersion": 10})");
  // The first task gains its priority before the second, which does not decode, fails the step.
  write("tasks/a.json", R"({"id": "a"})");
  // A lone brace ends after one byte, where a key should follow, hence byte 1 in the message.
  write("tasks/z.json", "{");
  const auto before = data_files();

  // A failure that was rolled back resolves the command, unlike one that leaves the upgrade
  // unfinished and rejects it.
  EXPECT_EQ(run(), resolved("null"));
  const std::string failure = "migration 11 (" + std::string(step_of(11).description) +
                              "): " + data_dir_ +
                              "/tasks/z.json: invalid JSON at byte 1: expected a string key";
  EXPECT_EQ(events(),
            (std::vector<std::string>{
                kStart, event("migration:backed-up", safety_archive()), progress(1, 3, step_of(11)),
                event("migration:rolled-back", "migration failed: " + failure +
                                                   " \u2014 data restored from backup at " +
                                                   safety_archive())}));
  // The first task had already been changed, so equal contents prove that the archive was put
  // back.
  EXPECT_EQ(data_files(), before);
  EXPECT_EQ(stored_version(), 10);
  EXPECT_TRUE(exists(safety_archive()));
  // The version still says 10, so the upgrade is offered again.
  EXPECT_TRUE(needs_migration());
}

// A run cut short whose safety archive cannot be read is never a dead end: running again once the
// archive is back finishes the upgrade, and restoring any backup ends the cut run.
TEST_F(MigrationCommandTest, ARunCutShortCanAlwaysBeFinishedOrEndedFromTheApp) {
  write_settings(R"({"dataVersion": 12})");
  write("tasks/t1.json", R"({"id": "t1", "createdAt": "2024-01-01T00:00:00Z"})");
  const std::string archive = locations_.default_backups_dir() + "/before-migration-x.zip";
  // The mark inside the data folder holds the path of the cut run's safety archive, and no file is
  // at that path yet.
  write(".tessel-migration", archive);
  EXPECT_TRUE(needs_migration());
  const std::string cut =
      "an earlier migration was cut short and the data folder cannot be put back (" + archive +
      ": No such file or directory (os error 2)) \u2014 backup preserved at " + archive;
  EXPECT_EQ(run(), rejected(cut));
  // Only the last event is compared, as the page keeps those of every run in this test.
  EXPECT_EQ(events().back(), event("migration:error", cut));

  // Try again once the archive is there: the folder is put back from it, then migrated.
  ASSERT_EQ(call("create_backup"), resolved(R"("backup-20240305-140709.zip")"));
  // A real backup of the folder is moved to the path the mark names, so the next run finds the
  // archive it was missing.
  std::filesystem::rename(locations_.default_backups_dir() + "/backup-20240305-140709.zip",
                          archive);
  EXPECT_EQ(run(), resolved("null"));
  EXPECT_EQ(events().back(), done(13));
  // The mark has to go once the run is finished, or the next run would put the folder back again
  // and undo later work.
  EXPECT_FALSE(exists(data_dir_ + "/.tessel-migration"));

  // Or restore a backup: it replaces what the cut run left, and the cut run ends with it.
  write(".tessel-migration", locations_.default_backups_dir() + "/gone.zip");
  // The stored version is 13 by now, so the mark alone makes this true.
  EXPECT_TRUE(needs_migration());
  // The manifest gives version 13, so the folder needs no upgrade after the restore.
  migration::testing::write_zip(
      locations_.default_backups_dir() + "/other.zip",
      {{"tasks/t5.json", "{}"}, {"manifest.json", R"({"dataVersion": 13})"}});
  EXPECT_EQ(call("restore_backup", R"({"filename": "other.zip"})"), resolved("null"));
  // Restoring does not need the archive the mark names, which was never there; the mark goes all
  // the same.
  EXPECT_FALSE(exists(data_dir_ + "/.tessel-migration"));
  EXPECT_FALSE(needs_migration());
}

// A run that an earlier version left cut short marked itself beside the data folder: that mark is
// taken over, so the folder is put back from its safety archive before the steps run again.
TEST_F(MigrationCommandTest, ARunCutShortUnderTheEarlierMarkBesideTheFolderIsPutBackFirst) {
  write_settings(R"({"dataVersion": 12})");
  write("tasks/t1.json", R"({"id": "t1", "createdAt": "2024-01-01T00:00:00Z"})");
  // Its safety archive, as such a run named it in the backups folder.
  ASSERT_EQ(call("create_backup"), resolved(R"("backup-20240305-140709.zip")"));
  const std::string archive =
      locations_.default_backups_dir() + "/before-migration-20240305-140709.zip";
  std::filesystem::rename(locations_.default_backups_dir() + "/backup-20240305-140709.zip",
                          archive);
  // Written after the archive was made and so not part of it. Steps run over the folder as it
  // stands would leave this file; it disappears only if the folder is put back first.
  write("tasks/half.json", "left by the run that was cut short");
  const std::filesystem::path data(data_dir_);
  // For a data folder `/x/data` the mark is `/x/.data.migrating`. The data folder's path must not
  // end in a slash, or its file name would be empty.
  const std::string earlier =
      (data.parent_path() / ("." + data.filename().string() + ".migrating")).string();
  store::testing::write_file(earlier, archive);

  EXPECT_EQ(run(), resolved("null"));
  EXPECT_EQ(events().back(), done(13));
  EXPECT_FALSE(exists(data_dir_ + "/tasks/half.json"));
  EXPECT_TRUE(exists(data_dir_ + "/tasks/t1.json"));
  // Neither the earlier mark nor the one inside the folder may remain, or the run would count as
  // cut short again.
  EXPECT_FALSE(exists(earlier));
  EXPECT_FALSE(exists(data_dir_ + "/.tessel-migration"));
}

TEST_F(MigrationCommandTest, AVersionThatCannotBeRecordedEndsWithAnError) {
  file::testing::FaultyFileSystem faulty;
  reopen_with_settings_on(faulty);
  // Only renames onto the settings file fail, and `every` makes each of them fail, not just the
  // first. Archive and task files are written as usual.
  faulty.inject({.step = file::testing::Step::kRename,
                 .code = EIO,
                 .path = locations_.settings_file,
                 .every = true});
  const std::string cause = "settings: failed to persist data version: replacing " +
                            locations_.settings_file + ": Input/output error (os error 5)";

  // A fresh folder makes no archive, so this error names none.
  write_settings(R"({"dataVersion": 0})");
  EXPECT_EQ(run(), rejected(cause));
  EXPECT_EQ(events(), (std::vector<std::string>{kStart, event("migration:error", cause)}));

  page_ = std::make_shared<testing::RecordingPage>();
  write_settings(R"({"dataVersion": 12})");
  // Now there is data to save: the archive is made and the step runs before recording fails, so
  // the same cause is followed by the place of the backup.
  write("tasks/t1.json", R"({"id": "t1"})");
  const std::string text = cause + " \u2014 backup preserved at " + safety_archive();
  EXPECT_EQ(run(), rejected(text));
  EXPECT_EQ(events(), (std::vector<std::string>{
                          kStart, event("migration:backed-up", safety_archive()),
                          progress(1, 1, step_of(13)), event("migration:error", text)}));
  // The step ran, but the version stays at 12, so the folder still counts as behind.
  EXPECT_EQ(stored_version(), 12);
}

TEST_F(MigrationCommandTest, ARunWaitsForTheOneBeforeItToEnd) {
  // Holding the lock here plays the part of a run in progress.
  std::unique_lock running(state_->migration_lock());
  testing::Answer answer;
  std::thread second([&] { answer = run(); });
  // Gives the second run time to reach the lock. No event at all, not even the start, may be sent
  // while it waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(events().empty());
  // Has to come before `join`, which would otherwise wait forever for a run that cannot get the
  // lock. `answer` is read only after the join, so the two threads never use it at once.
  running.unlock();
  second.join();
  EXPECT_EQ(answer, resolved("null"));
  EXPECT_EQ(events(), (std::vector<std::string>{kStart, done(13)}));
}

TEST_F(MigrationCommandTest, AChannelReferenceThatDoesNotReadIsRejectedBeforeTheRun) {
  EXPECT_EQ(call("run_migration", R"({"onEvent": "chan"})"),
            rejected("invalid channel value `chan`, expected a string in the `__CHANNEL__:ID` "
                     "format"));
  // Without a readable channel the run never begins: no start event is sent, and the version is
  // not stamped as it would be on a fresh folder.
  EXPECT_TRUE(page_->events().empty());
  EXPECT_EQ(stored_version(), 0);
}

}  // namespace
}  // namespace tessel
