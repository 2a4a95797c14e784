/*
 * Tests the object that opens a data folder and hands out the stores working in it. The tests
 * cover which folders opening makes, what a second opening leaves alone and how opening fails, and
 * then which records a purge of everything takes away and in what order. Two tests swap the real
 * file system for one that logs its calls or fails on request.
 */
#include "tessel/store/stores.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"

namespace tessel::store {
namespace {

using testing::exists;
using testing::mode_of;
using testing::TempFolder;
using testing::write_file;

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted to be comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class StoresTest : public ::testing::Test {
 protected:
  std::expected<std::shared_ptr<Stores>, StoreError> open(const std::string& root) {
    return Stores::open(root, sources_.clock, sources_.ids, file::posix_file_system());
  }

  TempFolder temp_;
  testing::Sources sources_;
};

TEST_F(StoresTest, OpeningCreatesTheDataFolderAndExactlyTheFourGlobalFolders) {
  // Neither part of the path exists yet, and the missing parent must get mode 0700 as well.
  const std::string root = temp_ / "nested/data";
  ASSERT_TRUE(open(root));
  EXPECT_EQ(entries_of(root),
            (std::vector<std::string>{"reminders", "statuses", "task_groups", "tasks"}));
  for (const std::string folder :
       {"nested", "nested/data", "nested/data/reminders", "nested/data/statuses",
        "nested/data/task_groups", "nested/data/tasks"}) {
    EXPECT_EQ(mode_of(temp_ / folder), 0700u) << folder;
  }
}

TEST_F(StoresTest, OpeningAnExistingDataFolderChangesNothing) {
  ASSERT_TRUE(open(temp_.path()));
  write_file(temp_ / "tasks/a.json", "not even a task");
  file::testing::FaultyFileSystem faulty;
  ASSERT_TRUE(Stores::open(temp_.path(), sources_.clock, sources_.ids, faulty));
  // Only status checks and folder making are allowed, so any other logged step, such as removing a
  // file, fails the test.
  for (const file::testing::Call& call : faulty.calls()) {
    EXPECT_TRUE(call.step == file::testing::Step::kStatus ||
                call.step == file::testing::Step::kMakeFolder)
        << file::testing::step_name(call.step) << " " << call.path;
  }
  EXPECT_EQ(testing::read_file_or_missing(temp_ / "tasks/a.json"), "not even a task");
}

TEST_F(StoresTest, OpeningFailsWithTheFolderThatCannotBeMade) {
  write_file(temp_ / "file", "x");
  EXPECT_EQ(open(temp_ / "file").error().display(), temp_ / "file: File exists (os error 17)");

  write_file(temp_ / "data/reminders", "a file where a folder belongs");
  const auto opened = open(temp_ / "data");
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().is<StoreError::Io>());
  EXPECT_TRUE(opened.error().display().starts_with(temp_ / "data/reminders: "));
  // Shows the order of creation: tasks is made before reminders and stays after the failure, while
  // statuses comes later and is not reached.
  EXPECT_TRUE(exists(temp_ / "data/tasks"));
  EXPECT_FALSE(exists(temp_ / "data/statuses"));
}

TEST_F(StoresTest, PurgeAllRemovesTasksAndProjectsOnly) {
  const std::shared_ptr<Stores> stores = *open(temp_.path());
  domain::Project project;
  ASSERT_TRUE(stores->projects().create(project));
  ASSERT_TRUE(stores->projects().create(project));
  domain::Task task;
  task.title = "t";
  ASSERT_TRUE(stores->tasks().create(task));
  // The purge takes the records directly in tasks, so a hidden file and a subfolder survive.
  write_file(temp_ / "tasks/.keep", "");
  write_file(temp_ / "tasks/sub/x.json", "{}");
  ASSERT_TRUE(stores->reminders().create(domain::Reminder{}));
  ASSERT_TRUE(stores->statuses().create(domain::Status{"", "s"}));
  ASSERT_TRUE(stores->task_groups().create(domain::TaskGroup{"", "p", "g"}));
  // Written directly and not created as a project, so this folder must survive the purge.
  write_file(temp_ / "no_project/wiki/w.json", "{}");

  ASSERT_TRUE(stores->purge_all());
  EXPECT_EQ(entries_of(temp_ / "tasks"), (std::vector<std::string>{".keep", "sub"}));
  EXPECT_EQ(
      entries_of(temp_.path()),
      (std::vector<std::string>{"no_project", "reminders", "statuses", "task_groups", "tasks"}));
  EXPECT_EQ(stores->reminders().list_all()->size(), 1u);
  EXPECT_EQ(stores->statuses().list_all()->size(), 1u);
  EXPECT_EQ(stores->task_groups().list_all()->size(), 1u);
}

TEST_F(StoresTest, PurgeAllStopsBeforeTheProjectsWhenATaskCannotBeRemoved) {
  file::testing::FaultyFileSystem faulty;
  const std::shared_ptr<Stores> stores =
      *Stores::open(temp_.path(), sources_.clock, sources_.ids, faulty);
  ASSERT_TRUE(stores->projects().create(domain::Project{}));
  write_file(temp_ / "tasks/a.json", "{}");
  // Limited to one path, so only the removal of this task fails.
  faulty.inject(
      {.step = file::testing::Step::kRemoveFile, .code = EIO, .path = temp_ / "tasks/a.json"});
  EXPECT_EQ(stores->purge_all().error(),
            StoreError::io(temp_ / "tasks/a.json", file::OsError::from_code(EIO)));
  // Tasks are purged first, and the failure ends the purge before the project is touched.
  EXPECT_EQ(stores->projects().list()->size(), 1u);
}

TEST_F(StoresTest, EachAccessorHandsOutOneStore) {
  const std::shared_ptr<Stores> stores = *open(temp_.path());
  // Comparing addresses shows one shared object, not a new store for each call.
  EXPECT_EQ(&stores->tasks(), &stores->tasks());
  domain::Task task;
  task.id = "t";
  ASSERT_TRUE(stores->tasks().create(task));
  EXPECT_TRUE(stores->tasks().get_by_id("t"));
}

}  // namespace
}  // namespace tessel::store
