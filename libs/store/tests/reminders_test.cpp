/*
 * Tests a store of reminders on a real folder, with a clock and an id source that the tests
 * control. Records are mostly put in place by writing files directly; the store then changes,
 * lists or deletes them, and the result is read back through the store or from the files. Since
 * the direct writes leave another file mode than the store does, the mode tells whether the store
 * has written a file again.
 */
#include "tessel/store/reminders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {
namespace {

using domain::Reminder;
using testing::at;
using testing::exists;
using testing::ids_of;
using testing::mode_of;
using testing::read_file_or_missing;
using testing::TempFolder;
using testing::write_file;

Reminder reminder(std::string id, std::optional<std::string> project_id,
                  std::optional<std::string> context_id = std::nullopt) {
  Reminder result;
  result.id = std::move(id);
  result.project_id = std::move(project_id);
  result.context_id = std::move(context_id);
  // Built from result.id, because the parameter has been moved from by now.
  result.message = "message of " + result.id;
  return result;
}

class RemindersTest : public ::testing::Test {
 protected:
  // Writes `record` straight to the folder with mode 0644, so that a rewrite by the store, which
  // always leaves 0600, shows.
  void put(const Reminder& record) {
    const std::string file = folder_ + "/" + record.id + ".json";
    ASSERT_TRUE(fs::write_json(file::posix_file_system(), file, record).has_value());
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  }
  bool rewritten(const std::string& id) { return mode_of(folder_ + "/" + id + ".json") == 0600; }

  TempFolder root_;
  testing::Sources sources_;
  std::string folder_ = root_ / "reminders";
  Reminders reminders_ =
      *Reminders::open(folder_, sources_.clock, sources_.ids, file::posix_file_system());
};

TEST_F(RemindersTest, CreateStampsTheCreationTimeAndKeepsTheRest) {
  Reminder given = reminder("", "p", "task-1");
  given.trigger_at = at(50);
  given.dismissed = true;
  const auto created = reminders_.create(given);
  ASSERT_TRUE(created);
  // No id was given, so the store draws the first one from the id source.
  given.id = testing::kFirstId;
  given.created_at = at(1'700'000'000);
  EXPECT_EQ(*created, given);
  EXPECT_EQ(*reminders_.get_by_id(given.id), given);
}

TEST_F(RemindersTest, UpdateChangesOnlyMessageAndTriggerTime) {
  Reminder stored = reminder("r", "p");
  stored.dismissed = true;
  stored.created_at = at(3);
  put(stored);
  // The moved clock would show if update stamped the creation time, which must stay at 3.
  sources_.clock->set(at(99));
  ASSERT_TRUE(reminders_.update("r", "new message", at(42)));
  stored.message = "new message";
  stored.trigger_at = at(42);
  EXPECT_EQ(*reminders_.get_by_id("r"), stored);
  EXPECT_EQ(reminders_.update("missing", "x", at(1)).error(), StoreError::not_found());
}

TEST_F(RemindersTest, DismissSetsTheFlagEvenTwiceAndUndismissClearsIt) {
  put(reminder("r", std::nullopt));
  EXPECT_TRUE(reminders_.dismiss("r"));
  EXPECT_TRUE(reminders_.dismiss("r"));
  EXPECT_TRUE(reminders_.get_by_id("r")->dismissed);
  EXPECT_TRUE(reminders_.undismiss("r"));
  EXPECT_FALSE(reminders_.get_by_id("r")->dismissed);
  EXPECT_EQ(reminders_.dismiss("missing").error(), StoreError::not_found());
  // A failed dismissal must not leave a new file behind.
  EXPECT_FALSE(exists(folder_ + "/missing.json"));
}

// With target "new", a and c change; b is there already, the context of d differs in case, e has
// none, and the damaged f.json does not make the call fail.
TEST_F(RemindersTest, RehomeMovesTheContextsRemindersRewritingOnlyThoseThatChange) {
  put(reminder("a", "old", "ctx"));
  put(reminder("b", "new", "ctx"));
  put(reminder("c", std::nullopt, "ctx"));
  put(reminder("d", "old", "CTX"));
  put(reminder("e", "old"));
  write_file(folder_ + "/f.json", "damaged");

  ASSERT_TRUE(reminders_.rehome_context("ctx", "new"));
  EXPECT_EQ(reminders_.get_by_id("a")->project_id, "new");
  EXPECT_EQ(reminders_.get_by_id("c")->project_id, "new");
  EXPECT_TRUE(rewritten("a") && rewritten("c"));
  EXPECT_FALSE(rewritten("b") || rewritten("d") || rewritten("e"));
  EXPECT_EQ(reminders_.get_by_id("d")->project_id, "old");

  ASSERT_TRUE(reminders_.rehome_context("ctx", std::nullopt));
  for (const std::string id : {"a", "b", "c"}) {
    EXPECT_EQ(reminders_.get_by_id(id)->project_id, std::nullopt) << id;
  }
  // Without a project the member is left out of the file, not written as null.
  EXPECT_EQ(read_file_or_missing(folder_ + "/a.json").find("projectId"), std::string::npos);
}

TEST_F(RemindersTest, RehomeWithAnEmptyContextReadsNothing) {
  // With the folder gone, an empty context still succeeds and does not bring the folder back.
  std::filesystem::remove_all(folder_);
  EXPECT_TRUE(reminders_.rehome_context("", "p"));
  EXPECT_FALSE(exists(folder_));
}

TEST_F(RemindersTest, DeleteByProjectLeavesOtherProjectsUnassignedAndDamagedReminders) {
  put(reminder("a", "p"));
  put(reminder("b", "p"));
  put(reminder("c", std::nullopt));
  put(reminder("d", "q"));
  // A number where text is expected keeps the record from decoding, so it matches no project and
  // stays.
  write_file(folder_ + "/e.json", "{\"projectId\": 7}");
  ASSERT_TRUE(reminders_.delete_by_project("p"));
  EXPECT_FALSE(exists(folder_ + "/a.json") || exists(folder_ + "/b.json"));
  EXPECT_TRUE(exists(folder_ + "/c.json") && exists(folder_ + "/d.json") &&
              exists(folder_ + "/e.json"));
}

// By instant the times are 20 for a and 10 for b and c, and the tie falls in id order. If the
// offset of 7200 were added, b would count as 7210 and come last.
TEST_F(RemindersTest, TheListLeavesOutDamagedFilesAndSortsByTriggerTime) {
  Reminder late = reminder("a", "p");
  late.trigger_at = at(20);
  Reminder tie_b = reminder("c", "p");
  tie_b.trigger_at = at(10);
  Reminder tie_a = reminder("b", "p");
  tie_a.trigger_at = clock::GoTime{10, 0, 7200};  // the same instant, another offset
  put(late);
  put(tie_b);
  put(tie_a);
  write_file(folder_ + "/0.json", "{\"triggerAt\": \"yesterday\"}");
  EXPECT_EQ(ids_of(*reminders_.list_all()), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_TRUE(exists(folder_ + "/0.json"));
}

TEST_F(RemindersTest, DeleteRemovesTheFileOnce) {
  put(reminder("r", "p"));
  EXPECT_TRUE(reminders_.delete_("r"));
  EXPECT_EQ(reminders_.delete_("r").error(), StoreError::not_found());
  // The id ".." is answered like one that no record has.
  EXPECT_EQ(reminders_.delete_("..").error(), StoreError::not_found());
}

}  // namespace
}  // namespace tessel::store
