// The settings store against a failing disk and a power cut, through FaultyFileSystem over a real
// temporary folder.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/listing.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/settings/store.hpp"

namespace tessel::settings {
namespace {

using file::testing::Fault;
using file::testing::FaultyFileSystem;
using file::testing::Step;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::names_in;
using testing::texts;

// A fixed time makes the file names predictable: these seconds and 123 nanoseconds appear in them
// as 1714979289000000123.
const time::GoTime kSaveTime{1714979289, 123, 0};

// Gives each test its own home folder, a disk that can be told to fail and a store whose clock
// stands still. Faults are set on the disk after any starting file is written.
class SettingsFaultTest : public ::testing::Test {
 protected:
  SettingsFaultTest()
      : locations_(Locations::under_home(home_.path())),
        store_(locations_, disk_, std::make_shared<clock::FixedClock>(kSaveTime)) {}

  const std::string& file() const { return locations_.settings_file; }
  const std::string& dir() const { return locations_.dir; }
  // The name of the first attempt, which ends in 0 because no other file in the test's folder has
  // taken it. It holds this process's id, as the store runs in the same process.
  std::string temporary() const {
    return fmt::format("{}/.settings-{}-1714979289000000123-0.json", dir(), ::getpid());
  }
  std::string file_with_theme(std::string_view theme) const {
    Config config;
    config.theme = theme;
    return gocompat::json::to_vec_indent(config).value();
  }

  // Members are initialised in this order: `locations_` needs the path of `home_`, and `store_`
  // needs both `locations_` and `disk_`. Destruction runs backwards, so the store goes before the
  // disk it refers to.
  TempFolder home_;
  FaultyFileSystem disk_;
  Locations locations_;
  Store store_;
};

// The rename divides the rows. A fault up to and including it leaves the old settings and removes
// the temporary file; a fault after it finds the new settings already in place. A failed close is
// not reported, since the bytes were synced before and the file is closed only when the temporary
// file object is dropped.
TEST_F(SettingsFaultTest, AFailedUpdateNamesItsStepAndLeavesTheOldFileAndNoTemporaryFile) {
  struct Row {
    Step step;
    int code;
    std::string expected_error;  // empty: the update succeeds
    std::string_view holds;
    // Differs from `holds` in the last row only: the rename is visible at once, but without the
    // folder's sync a power cut brings the old file back.
    std::string_view holds_after_power_cut;
  };
  const std::vector<Row> rows = {
      {Step::kCreateFile, EROFS,
       "creating a temporary file in " + dir() + ": Read-only file system (os error 30)", "old",
       "old"},
      {Step::kAppend, ENOSPC, "writing " + temporary() + ": No space left on device (os error 28)",
       "old", "old"},
      {Step::kSync, EIO, "writing " + temporary() + ": Input/output error (os error 5)", "old",
       "old"},
      {Step::kClose, EIO, "", "new", "new"},
      {Step::kRename, EIO, "replacing " + file() + ": Input/output error (os error 5)", "old",
       "old"},
      {Step::kSyncFolder, EIO, "syncing " + dir() + ": Input/output error (os error 5)", "new",
       "old"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(step_name(row.step));
    // A disk of its own for each row, so that no row's power cut sees another row's writes.
    FaultyFileSystem disk;
    const Store store(locations_, disk, std::make_shared<clock::FixedClock>(kSaveTime));
    // Puts "old" back for each row, since an earlier row may have left "new" in the shared folder.
    write_file(file(), file_with_theme("old"));
    disk.inject(Fault{row.step, row.code});
    const auto updated = store.update([](Config& config) { config.theme = "new"; });
    // Cleared before the checks, so that the loads below meet no fault.
    disk.clear_faults();
    if (row.expected_error.empty()) {
      EXPECT_TRUE(updated.has_value());
    } else {
      ASSERT_FALSE(updated.has_value());
      EXPECT_EQ(updated.error().display(), row.expected_error);
    }
    EXPECT_EQ(store.load().value().theme, row.holds);
    // Nothing but the settings file may remain, whether the temporary file was renamed or removed.
    EXPECT_EQ(names_in(dir()), std::vector<std::string>{"settings.json"});
    disk.power_cut();
    EXPECT_EQ(store.load().value().theme, row.holds_after_power_cut);
  }
}

// No file exists at first, so the update starts from the zero record and creates the file. Success
// is returned only after both the file and its folder are synced, which is why the change must
// outlast the cut.
TEST_F(SettingsFaultTest, ACompletedUpdateSurvivesAPowerCut) {
  ASSERT_TRUE(store_.update([](Config& config) { config.data_version = 13; }));
  disk_.power_cut();
  EXPECT_EQ(store_.load().value().data_version, 13);
}

TEST_F(SettingsFaultTest, StartupRunsWithTheDefaultsWhenTheyCannotBeStored) {
  disk_.inject(Fault{Step::kCreateFile, EROFS});
  const Startup startup = store_.load_for_startup();
  EXPECT_EQ(texts(startup.warnings),
            std::vector<std::string>{"persisting defaults: creating a temporary file in " + dir() +
                                     ": Read-only file system (os error 30)"});
  EXPECT_EQ(startup.config.json_data_dir, dir());
  // The folder is made before the temporary file is created, so it exists here but is empty.
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{});
}

TEST_F(SettingsFaultTest, AnUndecodableFileStaysWhenNoCopyOfItCanBeMade) {
  write_file(file(), "{ hand edited");
  // The first append is that of the copy, whose temporary file lies in the same folder and bears
  // the same time as a save's would.
  disk_.inject(Fault{Step::kAppend, ENOSPC});
  const Startup startup = store_.load_for_startup();
  // There is no "persisting defaults" warning: without a kept copy no save is tried, and the
  // defaults apply to this run only.
  EXPECT_EQ(
      texts(startup.warnings),
      (std::vector<std::string>{file() + ": invalid JSON at byte 2: expected a string key",
                                "keeping a copy of the undecodable settings: writing " +
                                    temporary() + ": No space left on device (os error 28)"}));
  EXPECT_EQ(startup.config.json_data_dir, dir());
  EXPECT_EQ(read_file_or_missing(file()), "{ hand edited");
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFaultTest, AnUndecodableFileIsKeptWhenItsReplacementFails) {
  write_file(file(), "{ hand edited");
  // Limited to the settings file's path, the fault lets the copy's own rename pass and strikes
  // only when the defaults are to replace the original.
  disk_.inject(Fault{.step = Step::kRename, .code = EIO, .path = file()});
  const Startup startup = store_.load_for_startup();
  EXPECT_EQ(texts(startup.warnings),
            (std::vector<std::string>{
                file() + ": invalid JSON at byte 2: expected a string key",
                "persisting defaults: replacing " + file() + ": Input/output error (os error 5)"}));
  EXPECT_EQ(read_file_or_missing(file()), "{ hand edited");
  // The copy was finished before the failed save, so the text now exists twice.
  EXPECT_EQ(read_file_or_missing(file() + ".corrupt-1714979289000000123"), "{ hand edited");
}

TEST_F(SettingsFaultTest, TheKeptCopyAndTheDefaultsBothSurviveAPowerCut) {
  write_file(file(), "{ hand edited");
  // The one warning is the decode error; keeping the copy and saving the defaults add none.
  ASSERT_EQ(store_.load_for_startup().warnings.size(), 1u);
  disk_.power_cut();
  EXPECT_EQ(read_file_or_missing(file() + ".corrupt-1714979289000000123"), "{ hand edited");
  EXPECT_EQ(store_.load().value().json_data_dir, dir());
}

}  // namespace
}  // namespace tessel::settings
