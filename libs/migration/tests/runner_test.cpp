// The runner: which steps run for each stored version, what the progress hook hears, the text of
// a failing step, and a whole run from the oldest form to the current version compared file by
// file with the expected folder.
#include "tessel/migration/runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/data_folder.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"

namespace tessel::migration::runner {
namespace {

using store::testing::TempFolder;
using store::testing::write_file;

// One progress report as the hook received it. The defaulted comparison covers all four fields, so
// a test can check a whole report, description included, in one expectation.
struct Call {
  std::int32_t index;
  std::int32_t count;
  std::int32_t version;
  std::string description;
  bool operator==(const Call&) const = default;
};

class RunnerTest : public ::testing::Test {
 protected:
  // Appends to calls_ and never empties it, so a test that runs twice must clear calls_ in between
  // or it also sees the earlier reports.
  std::expected<std::int64_t, RunError> run(std::int64_t version) {
    return run_pending(version, context_, ids_,
                       [this](std::int32_t index, std::int32_t count, std::int32_t step_version,
                              std::string description) {
                         calls_.push_back(Call{index, count, step_version, std::move(description)});
                       });
  }
  std::vector<std::int32_t> versions_heard() const {
    std::vector<std::int32_t> versions;
    for (const Call& call : calls_) versions.push_back(call.version);
    return versions;
  }

  TempFolder data_;
  // Built from data_, so it must stay declared after it: members are initialised in declaration
  // order.
  Context context_{data_.path(), data_ / "settings.json", &file::posix_file_system()};
  ids::SequentialIds ids_;
  std::vector<Call> calls_;
};

// The version passed in picks the steps: the later runs go over a folder already brought to 13,
// yet still report every step above their own number. The index counts from 1 within the run, so
// from 5 the last report is 8 of 8, for version 13.
TEST_F(RunnerTest, RunsThePendingStepsOfEachStoredVersion) {
  write_file(data_ / "tasks/t.json", R"({"id": "t"})");
  ASSERT_EQ(run(0), 13);
  EXPECT_EQ(versions_heard(), (std::vector<std::int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(calls_.front(), (Call{1, 9, 5, std::string(STEPS[0].description)}));
  EXPECT_EQ(calls_.back().index, 9);

  calls_.clear();
  ASSERT_EQ(run(5), 13);
  EXPECT_EQ(versions_heard(), (std::vector<std::int32_t>{6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(calls_.back().index, 8);
  EXPECT_EQ(calls_.back().count, 8);

  calls_.clear();
  ASSERT_EQ(run(12), 13);
  EXPECT_EQ(calls_,
            (std::vector<Call>{
                {1, 1, 13, "give every task a place in the manual order, keeping today's order"}}));

  calls_.clear();
  // At the current version nothing is pending, and a newer number comes back unchanged instead of
  // being lowered to 13.
  EXPECT_EQ(run(13), 13);
  EXPECT_EQ(run(14), 14);
  EXPECT_TRUE(calls_.empty());
}

// Version 0 alone does not start the steps: with no data beside the settings file, the run goes
// straight to 13 and adds no file.
TEST_F(RunnerTest, AFreshFolderRunsNothing) {
  write_file(data_ / "settings.json", "{}");
  EXPECT_EQ(run(0), 13);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(testing::files_of(data_.path()).size(), 1u);
}

TEST_F(RunnerTest, RefusesANegativeVersion) {
  EXPECT_EQ(run(-1).error().display(), "data version -1 is not one any version writes");
}

TEST_F(RunnerTest, AFailingStepNamesItselfAndStopsTheRun) {
  write_file(data_ / "activity/bad.json", "{");
  const auto failed = run(7);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(),
            "migration 8 (delete stored activity rows for kinds now derived live (task "
            "started/completed, topic/thread created)): " +
                data_ / "activity/bad.json" + ": invalid JSON at byte 1: expected a string key");
  // Step 8 is heard although it fails, so the hook is called before the step's work; steps 9 to 13
  // are never reached.
  EXPECT_EQ(versions_heard(), std::vector<std::int32_t>{8});
}

TEST_F(RunnerTest, BringsTheOldestFormToTheCurrentVersion) {
  // The steps rewrite files in place, so they work on a copy and the fixture stays as it was.
  std::filesystem::copy(TESSEL_TEST_DATA_DIR "/oldest", data_.path(),
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(run(0), 13);
  EXPECT_EQ(testing::files_of(data_.path()), testing::files_of(TESSEL_TEST_DATA_DIR "/current"));
}

}  // namespace
}  // namespace tessel::migration::runner
