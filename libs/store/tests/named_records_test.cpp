// The status and task-group stores, which share their operations.
#include <gtest/gtest.h>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/statuses.hpp"
#include "tessel/store/task_groups.hpp"

namespace tessel::store {
namespace {

using domain::Status;
using domain::TaskGroup;
using testing::exists;
using testing::ids_of;
using testing::read_file_or_missing;
using testing::TempFolder;
using testing::write_file;

// Both stores take their ids from one source and keep separate folders under one root. The root
// and the source are declared first because members are initialised in that order and the stores'
// initialisers use them.
class NamedRecordsTest : public ::testing::Test {
 protected:
  TempFolder root_;
  testing::Sources sources_;
  Statuses statuses_ = *Statuses::open(root_ / "statuses", sources_.ids, file::posix_file_system());
  TaskGroups groups_ =
      *TaskGroups::open(root_ / "task_groups", sources_.ids, file::posix_file_system());
};

// "B" is byte 0x42 and "a" is 0x61, so the capital leads; the two records named "a" then go by id,
// 0 before 2.
TEST_F(NamedRecordsTest, StatusesListByNameBytesThenId) {
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
           {"3", "b"}, {"2", "a"}, {"1", "B"}, {"0", "a"}}) {
    ASSERT_TRUE(statuses_.create(Status{id, name}));
  }
  EXPECT_EQ(ids_of(*statuses_.list_all()), (std::vector<std::string>{"1", "0", "2", "3"}));
}

TEST_F(NamedRecordsTest, CreateKeepsAGivenIdAndGivesAnEmptyOneANewId) {
  // The id source is shared, so the group's empty id takes the second id, not the first again.
  EXPECT_EQ(statuses_.create(Status{"", "x"})->id, testing::kFirstId);
  EXPECT_EQ(groups_.create(TaskGroup{"", "p", "g"})->id, testing::kSecondId);
  EXPECT_EQ(groups_.create(TaskGroup{"mine", "p", "g"})->id, "mine");
  EXPECT_EQ(*groups_.get_by_id("mine"), (TaskGroup{"mine", "p", "g"}));
  // The id becomes a file name, as in "bad.json" for "bad", so one with a slash is refused.
  EXPECT_EQ(statuses_.create(Status{"a/b", "x"}).error().display(), "invalid id \"a/b\"");
}

// The project is matched by its exact bytes: "P" is not "p", and an empty project finds only the
// group that has none, instead of standing for all projects. The results are ordered by name,
// which is why b ("y") precedes a ("z").
TEST_F(NamedRecordsTest, TaskGroupsFilterByProjectExactly) {
  ASSERT_TRUE(groups_.create(TaskGroup{"a", "p", "z"}));
  ASSERT_TRUE(groups_.create(TaskGroup{"b", "p", "y"}));
  ASSERT_TRUE(groups_.create(TaskGroup{"c", "", "x"}));
  ASSERT_TRUE(groups_.create(TaskGroup{"d", "P", "w"}));
  EXPECT_EQ(ids_of(*groups_.list_by_project("p")), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(ids_of(*groups_.list_by_project("")), std::vector<std::string>{"c"});
  EXPECT_EQ(ids_of(*groups_.list_all()), (std::vector<std::string>{"d", "c", "b", "a"}));
}

// Names are neither checked nor trimmed: an empty one and one with outer spaces come back
// unchanged.
TEST_F(NamedRecordsTest, RenameStoresTheNameAsGiven) {
  ASSERT_TRUE(statuses_.create(Status{"s", "old"}));
  ASSERT_TRUE(groups_.create(TaskGroup{"g", "p", "old"}));
  ASSERT_TRUE(statuses_.rename("s", ""));
  ASSERT_TRUE(groups_.rename("g", "  new "));
  EXPECT_EQ(*statuses_.list_all(), std::vector<Status>{(Status{"s", ""})});
  EXPECT_EQ(*groups_.get_by_id("g"), (TaskGroup{"g", "p", "  new "}));
}

TEST_F(NamedRecordsTest, AnUnreadableRecordIsNotFoundForLookupAndRenameButFailsTheList) {
  write_file(root_ / "statuses/bad.json", "{not json");
  // Valid JSON, but an array where a record is expected, so it fails to decode just as broken text
  // does.
  write_file(root_ / "task_groups/bad.json", "[]");
  EXPECT_EQ(statuses_.rename("bad", "x").error(), StoreError::not_found());
  EXPECT_EQ(groups_.rename("bad", "x").error(), StoreError::not_found());
  EXPECT_EQ(groups_.get_by_id("bad").error(), StoreError::not_found());
  // The failed rename must leave the damaged file's bytes as they were, so that its content is not
  // lost.
  EXPECT_EQ(read_file_or_missing(root_ / "statuses/bad.json"), "{not json");
  EXPECT_TRUE(statuses_.list_all().error().is<StoreError::Decode>());
  EXPECT_TRUE(groups_.list_by_project("p").error().is<StoreError::Decode>());

  EXPECT_EQ(statuses_.rename("missing", "x").error(), StoreError::not_found());
  // A rename only changes a record that exists; it must not create the file.
  EXPECT_FALSE(exists(root_ / "statuses/missing.json"));
  // The path in this id leads to a file that does exist in the other store's folder, and the
  // lookup must still not reach it.
  EXPECT_EQ(groups_.rename("../statuses/bad", "x").error(), StoreError::not_found());
}

TEST_F(NamedRecordsTest, DeleteOfAMissingRecordIsNotFound) {
  ASSERT_TRUE(statuses_.create(Status{"s", "x"}));
  EXPECT_TRUE(statuses_.delete_("s"));
  // The first delete removed the record, so repeating it reports not found instead of succeeding
  // quietly.
  EXPECT_EQ(statuses_.delete_("s").error(), StoreError::not_found());
  EXPECT_EQ(groups_.delete_("missing").error(), StoreError::not_found());
}

}  // namespace
}  // namespace tessel::store
