/*
 * Checks how a FileStore records which content refers to an attachment, and which attachments a
 * later clean-up takes away. The fixture builds a store over a temporary folder with two projects
 * and three saved attachments. Tests then add and remove references through the store and compare
 * its answers with the text of the project's refs.json. Several tests overwrite that file between
 * calls, so they also rely on the store reading it again instead of trusting an earlier copy.
 * Removal happens only when remove_released is called, after the references have gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"
#include "tessel/attachments/filestore.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/quote.hpp"

namespace tessel::attachments {
namespace {

using domain::AttachmentReference;
using store::testing::exists;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;

// GoogleTest builds a new fixture for each test, so files damaged or attachments removed in one
// test never reach another.
class ReferencesTest : public ::testing::Test {
 protected:
  ReferencesTest()
      : store_(FileStore::open(temp_ / "data", std::make_shared<clock::FixedClock>(time::GoTime{}),
                               std::make_shared<ids::SequentialIds>(), file::posix_file_system())
                   .value()) {
    // Global record folders sort before the project folders and hold no attachments.
    std::filesystem::create_directories(temp_ / "data/reminders");
    for (std::string_view project : {"p1", "p2"}) {
      write_file(temp_ / ("data/" + std::string(project) + "/project.json"), "{}");
    }
    // The order of these saves matters: the ids are sequential, so first_ ends in 1 and second_ in
    // 2, as the literal JSON in the first test expects. A failed save makes value() throw, which
    // stops the test before its body runs.
    first_ = store_->save("p1", "a.png", "image/png", "first").value().id;
    second_ = store_->save("p1", "b.png", "image/png", "second").value().id;
    other_ = store_->save("p2", "c.png", "image/png", "other").value().id;
  }

  // Path of the project's reference file, which does not exist until the first reference is added.
  std::string refs(std::string_view project) const {
    return temp_ / ("data/" + std::string(project) + "/attachments/refs.json");
  }
  // A failed listing is reported as a test failure and then read as an empty list. The error text
  // is only evaluated on failure, so error() is not called on a good result.
  std::vector<AttachmentReference> listed(const std::string& id) const {
    auto list = store_->list_references(id);
    EXPECT_TRUE(list.has_value()) << list.error().display();
    return list.value_or(std::vector<AttachmentReference>{});
  }
  // True only when the attachment is found in that very project; every lookup error counts as not
  // stored.
  bool stored(const std::string& id, std::string_view project) const {
    return store_->get_path(id, project).has_value();
  }

  // Must stay declared before store_: members are initialised in this order and the store opens a
  // folder inside temp_. Destruction runs the other way, so the fixture lets go of the store
  // before the folder.
  TempFolder temp_;
  std::shared_ptr<FileStore> store_;
  std::string first_, second_, other_;
};

TEST_F(ReferencesTest, AddsEachPairOnceInTheOrderAdded) {
  EXPECT_FALSE(exists(refs("p1")));
  ASSERT_TRUE(store_->add_reference(second_, "wiki", "w1"));
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  ASSERT_TRUE(store_->add_reference(first_, "topic", "t1"));
  // Repeats the pair from two lines up: it succeeds but adds nothing, so the count below is 2, not
  // 3. The topic with the same id t1 does count, because a pair is the type and the id together.
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  ASSERT_TRUE(store_->add_reference(other_, "meeting", "m1"));

  // second_ was referenced first yet comes last here: the keys are sorted by id, while the pairs
  // inside one list keep the order they were added. The reference to other_ is absent because it
  // belongs to p2.
  EXPECT_EQ(read_file_or_missing(refs("p1")), R"({
  "00000000-0000-4000-8000-000000000001": [
    {
      "attachmentId": "00000000-0000-4000-8000-000000000001",
      "contextType": "task",
      "contextId": "t1"
    },
    {
      "attachmentId": "00000000-0000-4000-8000-000000000001",
      "contextType": "topic",
      "contextId": "t1"
    }
  ],
  "00000000-0000-4000-8000-000000000002": [
    {
      "attachmentId": "00000000-0000-4000-8000-000000000002",
      "contextType": "wiki",
      "contextId": "w1"
    }
  ]
})");
  EXPECT_EQ(store_->reference_count(first_).value(), 2u);
  EXPECT_EQ(listed(first_),
            (std::vector<AttachmentReference>{{first_, "task", "t1"}, {first_, "topic", "t1"}}));
  EXPECT_EQ(listed(other_), (std::vector<AttachmentReference>{{other_, "meeting", "m1"}}));
}

// The page saves each block on its own, so a picture moved from one block (or record) to another
// loses its last reference a moment before it gains the next: while the app runs, an attachment
// whose last reference goes stays, and the next reference keeps it.
TEST_F(ReferencesTest, AnAttachmentStaysWhileRunningAfterItsLastReferenceGoes) {
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  ASSERT_TRUE(store_->add_reference(first_, "wiki", "w1"));
  // The returned number is how many references remain, so two references give 1 and then 0.
  EXPECT_EQ(store_->remove_reference(first_, "task", "t1").value(), 1u);
  EXPECT_EQ(store_->remove_reference(first_, "wiki", "w1").value(), 0u);

  EXPECT_TRUE(stored(first_, "p1"));
  EXPECT_EQ(store_->reference_count(first_).value(), 0u);
  // The key stays with an empty list. That marks an attachment that lost its last reference, as
  // opposed to one never referenced, which has no key.
  EXPECT_EQ(read_file_or_missing(refs("p1")), "{\n  \"" + first_ + "\": []\n}");
  ASSERT_TRUE(store_->add_reference(first_, "wiki", "w2"));
  EXPECT_EQ(listed(first_), (std::vector<AttachmentReference>{{first_, "wiki", "w2"}}));
}

// What a later start removes: the attachments whose last reference went and that no reference
// names since. Attachments never referenced (an upload whose content was not saved yet, one
// embedded where no reference is recorded) and those referenced again stay.
TEST_F(ReferencesTest, TheNextStartRemovesWhatNoReferenceNamesAnyMore) {
  // Never referenced, so it gets no key in refs.json and must survive the clean-up.
  const std::string third = store_->save("p1", "d.png", "image/png", "third").value().id;
  for (const std::string& id : {first_, second_, other_}) {
    ASSERT_TRUE(store_->add_reference(id, "wiki", "w1"));
    ASSERT_TRUE(store_->remove_reference(id, "wiki", "w1"));
  }
  // Fills the empty list of second_ again, which takes it out of the clean-up.
  ASSERT_TRUE(store_->add_reference(second_, "task", "t1"));

  // A second store over the same folder has only the files to go by, so what was released must
  // have been written to disk.
  const auto next_start =
      FileStore::open(temp_ / "data", std::make_shared<clock::FixedClock>(time::GoTime{}),
                      std::make_shared<ids::SequentialIds>(), file::posix_file_system())
          .value();
  // The result lists failures, not removed attachments; empty means nothing went wrong.
  EXPECT_EQ(next_start->remove_released(), std::vector<AttachmentError>{});
  EXPECT_FALSE(stored(first_, "p1"));
  EXPECT_FALSE(exists(temp_ / ("data/p1/attachments/" + first_ + ".png")));
  EXPECT_FALSE(stored(other_, "p2"));
  EXPECT_TRUE(stored(second_, "p1"));
  EXPECT_TRUE(stored(third, "p1"));
  EXPECT_EQ(listed(second_), (std::vector<AttachmentReference>{{second_, "task", "t1"}}));
  // The key goes together with the attachment, leaving an empty object.
  EXPECT_EQ(read_file_or_missing(refs("p2")), "{}");
  for (const auto& failed : {store_->add_reference(first_, "task", "t1").error(),
                             store_->remove_reference(first_, "task", "t1").error(),
                             store_->reference_count(first_).error()}) {
    EXPECT_EQ(failed.display(), "attachment \"" + first_ + "\" not found in any project");
  }
}

TEST_F(ReferencesTest, ADamagedReferenceFileKeepsItsProjectsAttachmentsAtTheNextStart) {
  for (const std::string& id : {first_, other_}) {
    ASSERT_TRUE(store_->add_reference(id, "wiki", "w1"));
    ASSERT_TRUE(store_->remove_reference(id, "wiki", "w1"));
  }
  // Valid JSON of the wrong shape: an array where an object keyed by attachment id is expected. It
  // also wipes out the empty list that marked first_ as released.
  write_file(refs("p1"), "[1]");
  const std::vector<AttachmentError> failures = store_->remove_released();
  // One unreadable project gives one failure and does not stop the clean-up of p2.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].display(), refs("p1") + ": cannot read array into map");
  EXPECT_TRUE(stored(first_, "p1"));
  EXPECT_FALSE(stored(other_, "p2"));
}

// Content can embed an attachment whose reference could not be recorded; removing a pair that was
// never recorded must not mark that attachment for removal.
TEST_F(ReferencesTest, RemovingAPairThatWasNeverRecordedChangesNothing) {
  ASSERT_TRUE(store_->add_reference(first_, "wiki", "w1"));
  // Forgets the recorded pair, leaving first_ stored but without a key.
  write_file(refs("p1"), "{}");
  EXPECT_EQ(store_->remove_reference(first_, "wiki", "w1").value(), 0u);
  // Writing an empty list here would make the next clean-up delete an attachment that content may
  // still show.
  EXPECT_EQ(read_file_or_missing(refs("p1")), "{}");
  EXPECT_EQ(store_->remove_released(), std::vector<AttachmentError>{});
  EXPECT_TRUE(stored(first_, "p1"));
}

TEST_F(ReferencesTest, RemovingAPairThatIsNotThereKeepsTheOthers) {
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  const std::string before = read_file_or_missing(refs("p1"));
  // Each of the two removals matches only half of the recorded task/t1, first the type and then
  // the id, so one reference remains both times.
  EXPECT_EQ(store_->remove_reference(first_, "task", "t2").value(), 1u);
  EXPECT_EQ(store_->remove_reference(first_, "wiki", "t1").value(), 1u);
  EXPECT_EQ(read_file_or_missing(refs("p1")), before);
}

TEST_F(ReferencesTest, ARemovalDropsEveryCopyOfThePairInAHandEditedFile) {
  // Pairs are matched on type and id alone, so the foreign attachmentId "x" does not matter. Field
  // names are read regardless of case, unknown fields are ignored, a missing attachmentId reads as
  // empty and a null list counts as no references.
  write_file(refs("p1"), R"({")" + first_ + R"(": [
    {"attachmentId": "x", "contextType": "task", "contextId": "t1"},
    {"CONTEXTTYPE": "wiki", "contextId": "w1", "other": 1},
    {"attachmentId": "x", "contextType": "task", "contextId": "t1"}], ")" +
                             second_ + R"(": null})");
  EXPECT_EQ(store_->reference_count(first_).value(), 3u);
  EXPECT_EQ(listed(first_)[1], (AttachmentReference{"", "wiki", "w1"}));
  EXPECT_EQ(store_->reference_count(second_).value(), 0u);
  // Both copies of task/t1 go in one call: 3 entries less 2 leaves 1.
  EXPECT_EQ(store_->remove_reference(first_, "task", "t1").value(), 1u);
  EXPECT_EQ(listed(first_), (std::vector<AttachmentReference>{{"", "wiki", "w1"}}));
}

TEST_F(ReferencesTest, AMissingOrNullReferenceFileHoldsNoReferences) {
  EXPECT_EQ(store_->reference_count(first_).value(), 0u);
  EXPECT_TRUE(listed(first_).empty());
  // Unlike an array, a top-level null reads as an empty file, and a reference can be added over
  // it.
  write_file(refs("p1"), "null");
  EXPECT_EQ(store_->reference_count(first_).value(), 0u);
  ASSERT_TRUE(store_->add_reference(first_, "standup", "s1"));
  EXPECT_EQ(listed(first_), (std::vector<AttachmentReference>{{first_, "standup", "s1"}}));
}

TEST_F(ReferencesTest, AnAttachmentNoProjectHoldsIsNotFound) {
  // The third id is the first ten characters of a real one, 00000000-0, so a prefix must not
  // match; ".." must not be followed as a path.
  for (std::string_view id : {std::string_view("unknown"), std::string_view(""),
                              std::string_view(first_).substr(0, 10), std::string_view("..")}) {
    const std::string text = "attachment " + gocompat::quote(id) + " not found in any project";
    EXPECT_EQ(store_->reference_count(id).error().display(), text);
    EXPECT_EQ(store_->list_references(id).error().display(), text);
    EXPECT_EQ(store_->add_reference(id, "task", "t1").error().display(), text);
  }
  // With unreadable metadata the attachment counts as not found, and the parse error is not passed
  // on.
  write_file(temp_ / ("data/p1/attachments/" + first_ + ".png.meta.json"), "not json");
  EXPECT_EQ(store_->add_reference(first_, "task", "t1").error().display(),
            "attachment \"" + first_ + "\" not found in any project");
}

TEST_F(ReferencesTest, ADamagedReferenceFileStopsReferenceChangesButNotRemoval) {
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  write_file(refs("p1"), "[1]");
  const std::string text = refs("p1") + ": cannot read array into map";
  // The change is refused with the file's path in the message, so the damaged content is not
  // overwritten by a fresh list.
  EXPECT_EQ(store_->add_reference(first_, "task", "t2").error().display(), text);
  EXPECT_EQ(store_->remove_reference(first_, "task", "t1").error().display(), text);
  EXPECT_EQ(store_->reference_count(first_).error().display(), text);
  EXPECT_TRUE(stored(first_, "p1"));

  // Removing the attachment directly does not depend on a readable reference file, and leaves the
  // damaged text as it was.
  ASSERT_TRUE(store_->remove(first_, "p1"));
  EXPECT_FALSE(stored(first_, "p1"));
  EXPECT_EQ(read_file_or_missing(refs("p1")), "[1]");
}

}  // namespace
}  // namespace tessel::attachments
