// The file layer against a failing disk and a power cut, through FaultyFileSystem over a real
// temporary folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "support/sample_record.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store {
namespace {

using file::testing::Call;
using file::testing::Fault;
using file::testing::FaultyFileSystem;
using file::testing::Step;
using testing::read_file_or_missing;
using testing::Sample;
using testing::TempFolder;
using testing::write_file;

// What a failure at one step of an atomic write must give.
struct AtomicWriteStep {
  Step step;
  // The path the error must name. kNothing means that the write is expected to succeed despite the
  // failing step.
  enum class Named { kTemporaryFile, kTarget, kFolder, kNothing } named;
  // What the target holds after the failed write, and after a power cut that follows it.
  std::string_view holds;
  // Differs from holds in the kSyncFolder row alone: the rename is visible at once but not yet
  // durable.
  std::string_view holds_after_power_cut;
};

void PrintTo(const AtomicWriteStep& row, std::ostream* out) { *out << step_name(row.step); }

using Named = AtomicWriteStep::Named;

// The steps of write_atomic in the order it takes them. A failure to close comes after the sync
// and cannot lose anything, so the write succeeds; a failure to sync the folder comes after the
// rename, so readers already see the new record, which a power cut may still take back.
const AtomicWriteStep kAtomicWriteSteps[] = {
    {Step::kRemoveFile, Named::kTemporaryFile, "old", "old"},
    {Step::kCreateFile, Named::kTemporaryFile, "old", "old"},
    {Step::kAppend, Named::kTemporaryFile, "old", "old"},
    {Step::kSync, Named::kTemporaryFile, "old", "old"},
    {Step::kClose, Named::kNothing, "new", "new"},
    {Step::kRename, Named::kTarget, "old", "old"},
    {Step::kSyncFolder, Named::kFolder, "new", "old"},
};

// Position of a step in the table. As the table lists the steps in call order, this is also the
// zero-based number of the call on a fresh disk, as fail_call needs it. The step must be in the
// table, since the loop has no other end.
std::size_t index_of(Step step) {
  std::size_t index = 0;
  while (kAtomicWriteSteps[index].step != step) ++index;
  return index;
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  TempFolder root_;
  FaultyFileSystem disk_;
};

// A folder holding the record file abc.json with "old" in it, and a faulty disk over it that has
// seen no call yet.
struct Scene {
  // Runs after the members below have been initialised in the order of their declaration: target
  // needs root, and temporary needs target. The old record is written past the disk, so it adds no
  // call and a power cut leaves it alone.
  Scene() { write_file(target, "old"); }
  TempFolder root;
  FaultyFileSystem disk;
  std::string target = root / "abc.json";
  std::string temporary = target + ".tmp";
};

TEST(AtomicWriteTest, TakesItsStepsInOrder) {
  Scene scene;
  ASSERT_TRUE(file::write_atomic(scene.disk, scene.target, "new").has_value());
  // Derived from the same table as the fault tests, so their call numbers hold only while this
  // test passes.
  std::vector<Call> expected;
  for (const AtomicWriteStep& row : kAtomicWriteSteps) {
    switch (row.step) {
      case Step::kRename:
        // The rename is the one step with two paths, from the temporary file to the target.
        expected.push_back(Call{row.step, scene.temporary, scene.target});
        break;
      case Step::kSyncFolder:
        // The last sync is for the folder that holds the record, because the new name is an entry
        // of that folder.
        expected.push_back(Call{row.step, scene.root.path()});
        break;
      default:
        expected.push_back(Call{row.step, scene.temporary});
    }
  }
  // Compares the whole list, so an added or dropped call fails the test just as a changed order
  // does.
  EXPECT_EQ(scene.disk.calls(), expected);
}

class AtomicWriteFaultTest : public ::testing::TestWithParam<AtomicWriteStep> {};

// Takes the kSyncFolder row as an example: its index is 6, so the seventh call fails. The write
// returns an error naming the folder, the target already reads "new", and after the power cut it
// reads "old" again.
TEST_P(AtomicWriteFaultTest, AFailingStepKeepsTheOldRecordAndNamesItsPath) {
  const AtomicWriteStep& row = GetParam();
  const std::size_t index = index_of(row.step);
  for (const int code : {ENOSPC, EIO, EROFS}) {
    SCOPED_TRACE(code);
    // A new scene for each code, since the call numbers count from the disk's first call and the
    // power cut changes the folder.
    Scene scene;
    scene.disk.fail_call(index, code);

    const auto written = file::write_atomic(scene.disk, scene.target, "new");
    // Makes sure that the failure hit the step of this row. If the write ended earlier, at()
    // throws instead of reading past the list.
    ASSERT_EQ(scene.disk.calls().at(index).step, row.step);
    if (row.named == Named::kNothing) {
      EXPECT_TRUE(written.has_value());
    } else {
      const std::string named = row.named == Named::kTemporaryFile ? scene.temporary
                                : row.named == Named::kTarget      ? scene.target
                                                                   : scene.root.path();
      ASSERT_FALSE(written.has_value());
      EXPECT_EQ(written.error(), (file::FileError{named, file::OsError::from_code(code)}));
    }
    // First what a reader sees right after the failed write, then what is left once unsynced
    // changes are lost. The order matters, as the power cut cannot be undone.
    EXPECT_EQ(read_file_or_missing(scene.target), row.holds);

    scene.disk.power_cut();
    EXPECT_EQ(read_file_or_missing(scene.target), row.holds_after_power_cut);
  }
}

INSTANTIATE_TEST_SUITE_P(EachStep, AtomicWriteFaultTest, ::testing::ValuesIn(kAtomicWriteSteps),
                         [](const ::testing::TestParamInfo<AtomicWriteStep>& row) {
                           // Step names become parts of test names, so step_name must give unique
                           // names of letters and digits.
                           return std::string(step_name(row.param.step));
                         });

// The second round replaces a record that the first one wrote, on a disk that has already been
// through a power cut.
TEST(PowerCutTest, ASuccessfulWriteSurvivesAPowerCut) {
  Scene scene;
  for (const std::string_view version : {"first", "second"}) {
    ASSERT_TRUE(file::write_atomic(scene.disk, scene.target, version).has_value());
    scene.disk.power_cut();
    EXPECT_EQ(read_file_or_missing(scene.target), version);
  }
}

TEST(PowerCutTest, APowerCutDuringAWriteLeavesTheOldOrTheNewRecord) {
  // Each call of the write fails in turn, which ends the write as a crash there would (but for a
  // failing close, which it passes over), and then the power goes.
  for (std::size_t index = 0; index <= std::size(kAtomicWriteSteps); ++index) {
    SCOPED_TRACE(index);
    Scene scene;
    // The seven steps have the numbers 0 to 6. The last round uses 7, which no call reaches, so it
    // covers a write that runs to its end.
    scene.disk.fail_call(index, EIO);
    (void)file::write_atomic(scene.disk, scene.target, "new");
    scene.disk.power_cut();
    const std::string holds = read_file_or_missing(scene.target);
    // Either version is whole and therefore allowed. Which one belongs to which step is checked by
    // AtomicWriteFaultTest; here a missing, empty or mixed file is what fails.
    EXPECT_TRUE(holds == "old" || holds == "new") << holds;
  }
}

// Neither p1 nor p1/wiki exists beforehand. Syncing the record and its own folder is not enough:
// each new folder is an entry of its parent, and without a sync of that parent the power cut would
// take the folder away with the record in it.
TEST_F(FaultInjectionTest, ARecordWrittenIntoNewFoldersSurvivesAPowerCut) {
  const std::string folder = root_ / "p1/wiki";
  ASSERT_TRUE(fs::write_in(disk_, folder, "abc", Sample{.id = "abc"}).has_value());
  disk_.power_cut();
  EXPECT_EQ(fs::read_json<Sample>(disk_, folder + "/abc.json").value(), Sample{.id = "abc"});
}

// One failure of the disk and the text a user sees for it.
struct DiskFailure {
  std::string name;
  Fault fault;        // its path follows the test folder's path
  std::string shown;  // follows the test folder's path
};

void PrintTo(const DiskFailure& row, std::ostream* out) { *out << row.name; }

// Adds a parameter to the fixture while keeping its root_ and disk_.
class DiskFailureTest : public FaultInjectionTest,
                        public ::testing::WithParamInterface<DiskFailure> {};

TEST_P(DiskFailureTest, GivesTheSystemsText) {
  // A copy, because the parameter is constant and the path of the temporary folder is known only
  // once the test runs.
  Fault fault = GetParam().fault;
  fault.path = root_.path() + fault.path;
  disk_.inject(fault);
  const auto written = fs::write_in(disk_, root_ / "p1/wiki", "abc", Sample{.id = "abc"});
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().display(), root_.path() + GetParam().shown);
  // A failed write must leave nothing under the record's final name, not even a part of it.
  EXPECT_EQ(read_file_or_missing(root_ / "p1/wiki/abc.json"), "<missing>");
}

// In the last two rows the fault lies on /p1 while the message names /p1/wiki: a failure while
// folders are made is reported for the folder that was asked for, not for the parent at which it
// stopped. A full disk may show itself at the append or only at the sync, and both give the same
// text.
INSTANTIATE_TEST_SUITE_P(
    Rows, DiskFailureTest,
    ::testing::Values(DiskFailure{"FullDisk",
                                  {Step::kAppend, ENOSPC, "/p1/wiki/abc.json.tmp"},
                                  "/p1/wiki/abc.json.tmp: No space left on device (os error 28)"},
                      DiskFailure{"FullDiskAtTheSync",
                                  {Step::kSync, ENOSPC, "/p1/wiki/abc.json.tmp"},
                                  "/p1/wiki/abc.json.tmp: No space left on device (os error 28)"},
                      DiskFailure{"ReadOnlyFolder",
                                  {Step::kCreateFile, EROFS, "/p1/wiki/abc.json.tmp"},
                                  "/p1/wiki/abc.json.tmp: Read-only file system (os error 30)"},
                      DiskFailure{"ReadOnlyDataFolder",
                                  {Step::kMakeFolder, EROFS, "/p1"},
                                  "/p1/wiki: Read-only file system (os error 30)"},
                      DiskFailure{"FailingDriveWhileMakingFolders",
                                  {Step::kSyncFolder, EIO, "/p1"},
                                  "/p1/wiki: Input/output error (os error 5)"}),
    [](const ::testing::TestParamInfo<DiskFailure>& row) { return row.param.name; });

// A lookup or listing whose file or folder the system refuses to show: the refusal is reported,
// never taken for a record or folder that is not there.
struct RefusedLookup {
  std::string name;
  Fault fault;  // its path follows the test folder's path
  // Gives the error, or nothing on success, so that calls with different result types fit into one
  // table.
  std::function<std::optional<StoreError>(file::FileSystem&, const TempFolder&)> run;
  std::string shown;  // follows the test folder's path
};

void PrintTo(const RefusedLookup& row, std::ostream* out) { *out << row.name; }

// Drops the value of a result and keeps its error, whatever the value's type is.
template <typename Value>
std::optional<StoreError> error_of(const std::expected<Value, StoreError>& result) {
  if (result) return std::nullopt;
  return result.error();
}

class RefusedLookupTest : public FaultInjectionTest,
                          public ::testing::WithParamInterface<RefusedLookup> {};

// All files that the rows look up exist, so the injected fault is the only reason for an error. An
// answer such as "not found" would show that the refusal had been mistaken for absence.
TEST_P(RefusedLookupTest, IsAnErrorNamingThePath) {
  write_file(root_ / "a/wiki/x.json", "{}");
  write_file(root_ / "a/project.json", "{}");
  write_file(root_ / "reminders/r.json", "{}");
  Fault fault = GetParam().fault;
  fault.path = root_.path() + fault.path;
  disk_.inject(fault);
  const std::optional<StoreError> error = GetParam().run(disk_, root_);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->display(), root_.path() + GetParam().shown);
}

// The empty path in the first row leaves the fault on the data folder itself. The other paths lie
// below it and begin with a slash.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedLookupTest,
    ::testing::Values(
        RefusedLookup{"UnlistableDataRoot",
                      {Step::kListFolder, EACCES, ""},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        // Without a listing of the data folder nobody can say whether the record
                        // exists, so "not found" would be a false answer.
                        return error_of(fs::find_across_projects(disk, root.path(), "wiki", "x"));
                      },
                      ": Permission denied (os error 13)"},
        RefusedLookup{"CandidateWithoutPermission",
                      {Step::kStatus, EACCES, "/a/wiki/x.json"},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        // Only the status of the candidate file is refused. The search must stop
                        // with that error and not go on as if the folder a held no such record.
                        return error_of(fs::find_across_projects(disk, root.path(), "wiki", "x"));
                      },
                      "/a/wiki/x.json: Permission denied (os error 13)"},
        RefusedLookup{"ProjectMarkerWithoutPermission",
                      {Step::kStatus, EACCES, "/a/project.json"},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        // A marker that cannot be examined gives neither true nor false, but an
                        // error.
                        return error_of(fs::is_project_dir(disk, root / "a"));
                      },
                      "/a/project.json: Permission denied (os error 13)"},
        RefusedLookup{"RecordWithoutPermission",
                      {Step::kReadFile, EACCES, "/a/wiki/x.json"},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        return error_of(fs::read_json<Sample>(disk, root / "a/wiki/x.json"));
                      },
                      "/a/wiki/x.json: Permission denied (os error 13)"},
        RefusedLookup{"UnlistableKindFolder",
                      {Step::kListFolder, EACCES, "/reminders"},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        // The folder as a whole cannot be listed, which must not look like a
                        // folder without records.
                        return error_of(records::read_skipping<Sample>(disk, root / "reminders"));
                      },
                      "/reminders: Permission denied (os error 13)"},
        RefusedLookup{"PurgeOfAFileThatStays",
                      {Step::kRemoveFile, EACCES, "/reminders/r.json"},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        // The error names the file that could not be removed, not the folder being
                        // purged.
                        return error_of(fs::purge_dir(disk, root / "reminders"));
                      },
                      "/reminders/r.json: Permission denied (os error 13)"},
        RefusedLookup{"RemovalByMatchOfAFileThatStays",
                      {Step::kRemoveFile, EROFS, "/reminders/r.json"},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        // The predicate accepts whatever it is given, so r.json is chosen and the
                        // failure to remove it must come back to the caller.
                        return error_of(records::remove_matching<Sample>(
                            disk, root / "reminders", [](const Sample&) { return true; }));
                      },
                      "/reminders/r.json: Read-only file system (os error 30)"},
        RefusedLookup{"RemovalOfOneRecord",
                      {Step::kRemoveFile, EIO, "/reminders/r.json"},
                      [](file::FileSystem& disk, const TempFolder& root) {
                        // In spite of the function's name, this failure is not swallowed: it comes
                        // back with the path of the record.
                        return error_of(
                            records::remove_swallowing(disk, root / "reminders/r.json"));
                      },
                      "/reminders/r.json: Input/output error (os error 5)"}),
    [](const ::testing::TestParamInfo<RefusedLookup>& row) { return row.param.name; });

// Checks the model of the disk on which the other tests rest. Contents become durable by a sync of
// the file, and names by a sync of the folder that holds them; each file here lacks one, both or
// neither when the power goes.
TEST(FaultyFileSystemTest, APowerCutKeepsExactlyWhatWasSynced) {
  const TempFolder root;
  write_file(root / "kept", "before");
  FaultyFileSystem disk;
  // The checks inside return from the lambda alone, which they can do only because it returns
  // nothing.
  const auto write = [&](const std::string& path, std::string_view bytes, bool sync) {
    auto file = disk.create_file(path, file::Existing::kTruncate, 0600).value();
    ASSERT_TRUE(file->append(bytes).has_value());
    if (sync) {
      ASSERT_TRUE(file->sync().has_value());
    }
  };
  write(root / "synced", "data", true);
  write(root / "unsynced", "data", false);
  write(root / "kept", "after", false);
  // Makes the names made so far durable, but not the bytes of "unsynced" or the new bytes of
  // "kept". The root is not synced again, so the changes made in it from here on are lost.
  ASSERT_TRUE(disk.sync_folder(root.path()).has_value());
  ASSERT_TRUE(disk.make_folder(root / "new", 0700).has_value());
  write(root / "new/file", "data", true);
  // Saves the entry new/file within its folder, which is no help while the entry of "new" in the
  // root is itself unsynced.
  ASSERT_TRUE(disk.sync_folder(root / "new").has_value());
  ASSERT_TRUE(disk.rename(root / "synced", root / "moved").has_value());
  // Held open across the power cut for the last check: a handle from before the cut must refuse to
  // write.
  auto open = disk.create_file(root / "open", file::Existing::kFail, 0600).value();

  disk.power_cut();
  EXPECT_EQ(read_file_or_missing(root / "synced"), "data");  // the rename was not synced
  EXPECT_EQ(read_file_or_missing(root / "moved"), "<missing>");
  // The name was synced with the root but the bytes never were, so an empty file is left.
  EXPECT_EQ(read_file_or_missing(root / "unsynced"), "");
  // Truncating the file was as little synced as the new bytes, so the earlier content returns
  // whole.
  EXPECT_EQ(read_file_or_missing(root / "kept"), "before");
  EXPECT_FALSE(testing::exists(root / "new"));  // its parent was not synced after it was made
  EXPECT_FALSE(testing::exists(root / "open"));
  EXPECT_EQ(open->append("x").error(), file::OsError::from_code(EIO));
}

TEST(FaultyFileSystemTest, AFaultHitsTheMatchingCallsItNames) {
  const TempFolder root;
  FaultyFileSystem disk;
  // Gives 0 for success and the system's error number otherwise, so each expectation reads as one
  // number.
  const auto create = [&](std::string_view name) {
    const auto created = disk.create_file(root / name, file::Existing::kTruncate, 0600);
    return created ? 0 : created.error().code();
  };
  // The fourth value is the number of matching calls to let pass first. With 1, the first creation
  // of "b" succeeds, the second fails with EIO, and the third succeeds because the fault has been
  // spent.
  disk.inject(Fault{Step::kCreateFile, EIO, root / "b", 1});
  // The last value, true, makes the fault hit each matching call until the faults are cleared.
  disk.inject(Fault{Step::kCreateFile, ENOSPC, root / "c", 0, true});
  // No fault names this path, and the call does not count towards the one to be skipped for "b".
  EXPECT_EQ(create("a"), 0);
  EXPECT_EQ(create("b"), 0);  // skipped
  EXPECT_EQ(create("b"), EIO);
  EXPECT_EQ(create("b"), 0);  // used up
  EXPECT_EQ(create("c"), ENOSPC);
  EXPECT_EQ(create("c"), ENOSPC);
  disk.clear_faults();
  EXPECT_EQ(create("c"), 0);
}

}  // namespace
}  // namespace tessel::store
