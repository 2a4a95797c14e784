// The migration run on the library's own terms: a run whose step fails and whose rollback cannot
// put the folder back keeps the safety archive and says so in its error. (The commands' tests
// cover every other outcome of a run through the page's channel.)
#include "tessel/migration/run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "shared/data_folder.hpp"
#include "shared/migration_home.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/runner.hpp"

namespace tessel::migration {
namespace {

using store::testing::read_file_or_missing;
using store::testing::write_file;

class RunTest : public testing::MigrationHomeTest {
 protected:
  Environment environment() { return MigrationHomeTest::environment(*file_system_); }
  std::string safety_archive() const {
    return locations_.default_backups_dir() + "/before-migration-20240305-140709.zip";
  }

  file::FileSystem* file_system_ = &file::posix_file_system();
};

TEST_F(RunTest, ARollbackThatFailsKeepsTheArchiveAndRejects) {
  write("settings.json", R"({"dataVersion": 10})");
  write("tasks/a.json", R"({"id": "a"})");
  write("tasks/z.json", "{");
  file::testing::FaultyFileSystem faulty;
  // The restore cannot make its work folder in the data folder.
  faulty.inject({.step = file::testing::Step::kMakeFolder,
                 .code = EIO,
                 .path = data_dir_ + "/.tessel-restore",
                 .every = true});
  file_system_ = &faulty;
  std::vector<RunEvent::Variant> sent;
  const auto outcome =
      run_migration(environment(), [&sent](const RunEvent& event) { sent.push_back(event.value); });

  const std::string failure = "migration 11 (" + std::string(runner::STEPS[11 - 5].description) +
                              "): " + data_dir_ +
                              "/tasks/z.json: invalid JSON at byte 1: expected a string key";
  const std::string text = "migration failed (" + failure + ") and rollback failed (" + data_dir_ +
                           "/.tessel-restore: Input/output error (os error 5)) \u2014 backup "
                           "preserved at " +
                           safety_archive();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_TRUE(outcome.error().is<CatalogueError::RollbackFailed>());
  EXPECT_EQ(outcome.error().display(), text);
  ASSERT_EQ(sent.size(), 4u);
  const auto* error = std::get_if<RunEvent::Error>(&sent.back());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, text);
  EXPECT_EQ(read_file_or_missing(locations_.settings_file), R"({"dataVersion": 10})");
  EXPECT_EQ(testing::unzip_entry(safety_archive(), "tasks/a.json"), R"({"id": "a"})");
}

// A run cut short leaves its mark in the data folder (here its removal fails, as after a kill);
// the next run first puts the folder back from the mark's safety archive, with the version it
// had, so no step runs twice and the folder ends as an uninterrupted run leaves it. What the cut
// run left is kept in an archive of its own first.
TEST_F(RunTest, ARunCutShortIsPutBackBeforeTheNextRunSoNoStepRunsTwice) {
  write("settings.json", R"({"dataVersion": 10})");
  write("tasks/a.json", R"({"id": "a"})");
  write("tasks/b.json", R"({"id": "b", "priority": "high"})");
  const auto before = testing::files_of(data_dir_);
  ASSERT_TRUE(run_migration(environment(), [](const RunEvent&) {}).has_value());
  const auto uninterrupted = testing::files_of(data_dir_);
  ASSERT_NE(uninterrupted, before);

  std::filesystem::remove_all(data_dir_);
  std::filesystem::remove_all(locations_.default_backups_dir());
  for (const auto& [name, content] : before) write(name, content);
  file::testing::FaultyFileSystem faulty;
  faulty.inject({.step = file::testing::Step::kRemoveFile,
                 .code = EIO,
                 .path = data_dir_ + "/.tessel-migration",
                 .every = true});
  file_system_ = &faulty;
  ASSERT_FALSE(run_migration(environment(), [](const RunEvent&) {}).has_value());
  file_system_ = &file::posix_file_system();
  ASSERT_TRUE(std::filesystem::exists(data_dir_ + "/.tessel-migration"));
  write("tasks/a.json", R"({"id": "a", "priority": "none", "half": "done"})");

  ::testing::internal::CaptureStderr();
  const auto outcome = run_migration(environment(), [](const RunEvent&) {});
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outcome.has_value()) << outcome.error().display();
  EXPECT_NE(said.find("an earlier run was cut short"), std::string::npos) << said;
  EXPECT_EQ(testing::files_of(data_dir_), uninterrupted);
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/.tessel-migration"));
  EXPECT_EQ(
      testing::unzip_entry(locations_.default_backups_dir() + "/before-restore-20240305-140709.zip",
                           "tasks/a.json"),
      R"({"id": "a", "priority": "none", "half": "done"})");
}

// A mark that names any archive but the one its own run wrote (a stale mark naming an older
// backup, an archive outside the backups folder, or one changed since) never replaces the folder:
// the run stops with the folder as it stands, projects made since included.
TEST_F(RunTest, AMarkNamingAnyOtherArchiveNeverReplacesTheFolder) {
  write("settings.json", R"({"dataVersion": 13})");
  write("p1/project.json", R"({"id": "p1"})");
  const auto older = backup::backup(environment().context, locations_.default_backups_dir(),
                                    backup::manifest(clock_->now(), 13), *clock_);
  ASSERT_TRUE(older.has_value());
  for (int project = 2; project <= 6; ++project) {
    write("p" + std::to_string(project) + "/project.json", "{}");
  }
  const std::string renamed =
      locations_.default_backups_dir() + "/before-migration-20240101-000000.zip";
  std::filesystem::copy_file(*older, renamed);
  std::filesystem::create_directories(home_ / "elsewhere");
  const std::string outside = home_ / "elsewhere/before-migration-20240101-000000.zip";
  std::filesystem::copy_file(*older, outside);
  const auto before = testing::files_of(data_dir_);
  const auto backups = testing::files_of(locations_.default_backups_dir());
  const struct {
    std::string mark;
    std::string archive;
    std::string reason;
  } cases[] = {
      {*older, *older, "it is not the safety archive of a migration"},
      {outside, outside,
       "the cut run kept its safety archive in the backups folder " +
           locations_.default_backups_dir() + ", and this archive lies elsewhere"},
      {renamed + "\n1234 0badc0de", renamed,
       "it is not the safety archive as the cut run wrote it"},
  };
  for (const auto& one : cases) {
    write(".tessel-migration", one.mark);
    const auto outcome = run_migration(environment(), [](const RunEvent&) {});
    ASSERT_FALSE(outcome.has_value()) << one.mark;
    EXPECT_EQ(outcome.error().display(),
              "an earlier migration was cut short and the data folder cannot be put back (" +
                  one.archive + ": " + one.reason + ") \u2014 backup preserved at " + one.archive);
    auto now = testing::files_of(data_dir_);
    now.erase(".tessel-migration");
    EXPECT_EQ(now, before) << one.mark;
    EXPECT_EQ(testing::files_of(locations_.default_backups_dir()), backups) << one.mark;
  }
}

// A run killed while it wrote its mark leaves the mark's temporary file: no backup archives it,
// and the next run removes it.
TEST_F(RunTest, TheTemporaryFileOfAMarkIsNeverArchivedAndGoesWithTheNextRun) {
  write("settings.json", R"({"dataVersion": 13})");
  write("p1/project.json", R"({"id": "p1"})");
  write(".tessel-migration.tmp", "half a mark");
  const auto archive = backup::backup(environment().context, locations_.default_backups_dir(),
                                      backup::manifest(clock_->now(), 13), *clock_);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(testing::unzip_entry(*archive, ".tessel-migration.tmp"), "");
  EXPECT_EQ(testing::unzip_entry(*archive, "p1/project.json"), R"({"id": "p1"})");
  ASSERT_TRUE(run_migration(environment(), [](const RunEvent&) {}).has_value());
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/.tessel-migration.tmp"));
}

// The files of each step are written without a sync each; the version is recorded only once they
// are durable, so a power cut right after a run keeps the folder it reached.
TEST_F(RunTest, APowerCutRightAfterARunKeepsTheFolderItReached) {
  write("settings.json", R"({"dataVersion": 4})");
  write("tasks/a.json", R"({"id": "a", "type": "active", "projectIds": ["p1"], "group": "G"})");
  write("tasks/b.json", R"({"id": "b", "type": "daily", "priority": "high"})");
  file::testing::FaultyFileSystem faulty;
  file_system_ = &faulty;
  const settings::Store settings{locations_, faulty, clock_};
  Environment on_faulty = environment();
  const auto ran = run_migration(Environment{.context = on_faulty.context,
                                             .settings = settings,
                                             .clock = *clock_,
                                             .ids = *ids_,
                                             .migration_lock = lock_},
                                 [](const RunEvent&) {});
  ASSERT_TRUE(ran.has_value()) << ran.error().display();
  const auto reached = testing::files_of(data_dir_);
  ASSERT_NE(reached.at("settings.json").find("\"dataVersion\": 13"), std::string::npos)
      << reached.at("settings.json");

  faulty.power_cut();
  EXPECT_EQ(testing::files_of(data_dir_), reached);
}

}  // namespace
}  // namespace tessel::migration
