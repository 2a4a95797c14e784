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
    first_ = store_->save("p1", "a.png", "image/png", "first").value().id;
    second_ = store_->save("p1", "b.png", "image/png", "second").value().id;
    other_ = store_->save("p2", "c.png", "image/png", "other").value().id;
  }

  std::string refs(std::string_view project) const {
    return temp_ / ("data/" + std::string(project) + "/attachments/refs.json");
  }
  std::vector<AttachmentReference> listed(const std::string& id) const {
    auto list = store_->list_references(id);
    EXPECT_TRUE(list.has_value()) << list.error().display();
    return list.value_or(std::vector<AttachmentReference>{});
  }
  bool stored(const std::string& id, std::string_view project) const {
    return store_->get_path(id, project).has_value();
  }

  TempFolder temp_;
  std::shared_ptr<FileStore> store_;
  std::string first_, second_, other_;
};

TEST_F(ReferencesTest, AddsEachPairOnceInTheOrderAdded) {
  EXPECT_FALSE(exists(refs("p1")));
  ASSERT_TRUE(store_->add_reference(second_, "wiki", "w1"));
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  ASSERT_TRUE(store_->add_reference(first_, "topic", "t1"));
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  ASSERT_TRUE(store_->add_reference(other_, "meeting", "m1"));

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

TEST_F(ReferencesTest, RemovingTheLastReferenceRemovesTheAttachment) {
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  ASSERT_TRUE(store_->add_reference(first_, "wiki", "w1"));
  EXPECT_EQ(store_->remove_reference(first_, "task", "t1").value(), 1u);
  EXPECT_TRUE(stored(first_, "p1"));
  EXPECT_EQ(store_->remove_reference(first_, "wiki", "w1").value(), 0u);

  EXPECT_FALSE(stored(first_, "p1"));
  EXPECT_FALSE(exists(temp_ / ("data/p1/attachments/" + first_ + ".png")));
  EXPECT_EQ(read_file_or_missing(refs("p1")), "{}");
  for (const auto& failed : {store_->add_reference(first_, "task", "t1").error(),
                             store_->remove_reference(first_, "task", "t1").error(),
                             store_->reference_count(first_).error()}) {
    EXPECT_EQ(failed.display(), "attachment \"" + first_ + "\" not found in any project");
  }
}

// Content can embed an attachment whose reference could not be recorded; removing a pair that was
// never recorded must not take that attachment away.
TEST_F(ReferencesTest, AnAttachmentGoesOnlyWithTheLastOfItsRecordedReferences) {
  ASSERT_TRUE(store_->add_reference(first_, "wiki", "w1"));
  for (const std::string& unrecorded : {std::string("{}"), R"({")" + first_ + R"(": []})"}) {
    write_file(refs("p1"), unrecorded);
    EXPECT_EQ(store_->remove_reference(first_, "wiki", "w1").value(), 0u);
    EXPECT_TRUE(stored(first_, "p1")) << unrecorded;
    EXPECT_EQ(read_file_or_missing(refs("p1")), unrecorded);
  }
}

// The page uploads first and saves the content that embeds the upload later. An upload of bytes
// that are already stored answers the stored attachment, which the other records that use it
// may release in between.
TEST_F(ReferencesTest, AnUploadedAttachmentStaysUntilTheContentThatEmbedsItIsSaved) {
  ASSERT_TRUE(store_->add_reference(first_, "wiki", "old page"));
  ASSERT_EQ(store_->save("p1", "again.png", "image/png", "first").value().id, first_);
  EXPECT_EQ(store_->remove_reference(first_, "wiki", "old page").value(), 0u);
  EXPECT_TRUE(stored(first_, "p1"));

  ASSERT_TRUE(store_->add_reference(first_, "wiki", "new page"));
  EXPECT_EQ(store_->remove_reference(first_, "wiki", "new page").value(), 0u);
  EXPECT_FALSE(stored(first_, "p1"));
}

TEST_F(ReferencesTest, RemovingAPairThatIsNotThereKeepsTheOthers) {
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  const std::string before = read_file_or_missing(refs("p1"));
  EXPECT_EQ(store_->remove_reference(first_, "task", "t2").value(), 1u);
  EXPECT_EQ(store_->remove_reference(first_, "wiki", "t1").value(), 1u);
  EXPECT_EQ(read_file_or_missing(refs("p1")), before);
}

TEST_F(ReferencesTest, ARemovalDropsEveryCopyOfThePairInAHandEditedFile) {
  write_file(refs("p1"), R"({")" + first_ + R"(": [
    {"attachmentId": "x", "contextType": "task", "contextId": "t1"},
    {"CONTEXTTYPE": "wiki", "contextId": "w1", "other": 1},
    {"attachmentId": "x", "contextType": "task", "contextId": "t1"}], ")" +
                             second_ + R"(": null})");
  EXPECT_EQ(store_->reference_count(first_).value(), 3u);
  EXPECT_EQ(listed(first_)[1], (AttachmentReference{"", "wiki", "w1"}));
  EXPECT_EQ(store_->reference_count(second_).value(), 0u);
  EXPECT_EQ(store_->remove_reference(first_, "task", "t1").value(), 1u);
  EXPECT_EQ(listed(first_), (std::vector<AttachmentReference>{{"", "wiki", "w1"}}));
}

TEST_F(ReferencesTest, AMissingOrNullReferenceFileHoldsNoReferences) {
  EXPECT_EQ(store_->reference_count(first_).value(), 0u);
  EXPECT_TRUE(listed(first_).empty());
  write_file(refs("p1"), "null");
  EXPECT_EQ(store_->reference_count(first_).value(), 0u);
  ASSERT_TRUE(store_->add_reference(first_, "standup", "s1"));
  EXPECT_EQ(listed(first_), (std::vector<AttachmentReference>{{first_, "standup", "s1"}}));
}

TEST_F(ReferencesTest, AnAttachmentNoProjectHoldsIsNotFound) {
  for (std::string_view id : {std::string_view("unknown"), std::string_view(""),
                              std::string_view(first_).substr(0, 10), std::string_view("..")}) {
    const std::string text = "attachment " + gocompat::quote(id) + " not found in any project";
    EXPECT_EQ(store_->reference_count(id).error().display(), text);
    EXPECT_EQ(store_->list_references(id).error().display(), text);
    EXPECT_EQ(store_->add_reference(id, "task", "t1").error().display(), text);
  }
  write_file(temp_ / ("data/p1/attachments/" + first_ + ".png.meta.json"), "not json");
  EXPECT_EQ(store_->add_reference(first_, "task", "t1").error().display(),
            "attachment \"" + first_ + "\" not found in any project");
}

TEST_F(ReferencesTest, ADamagedReferenceFileStopsReferenceChangesButNotRemoval) {
  ASSERT_TRUE(store_->add_reference(first_, "task", "t1"));
  write_file(refs("p1"), "[1]");
  const std::string text = refs("p1") + ": cannot read array into map";
  EXPECT_EQ(store_->add_reference(first_, "task", "t2").error().display(), text);
  EXPECT_EQ(store_->remove_reference(first_, "task", "t1").error().display(), text);
  EXPECT_EQ(store_->reference_count(first_).error().display(), text);
  EXPECT_TRUE(stored(first_, "p1"));

  ASSERT_TRUE(store_->remove(first_, "p1"));
  EXPECT_FALSE(stored(first_, "p1"));
  EXPECT_EQ(read_file_or_missing(refs("p1")), "[1]");
}

}  // namespace
}  // namespace tessel::attachments
