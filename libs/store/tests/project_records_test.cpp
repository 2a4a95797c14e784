// The wiki, meeting and actor stores: records kept inside project folders.
#include "tessel/store/project_records.hpp"

#include <gtest/gtest.h>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {
namespace {

using domain::Actor;
using domain::MeetingNote;
using domain::NodeList;
using domain::WikiPage;
using testing::at;
using testing::exists;
using testing::ids_of;
using testing::one_node;
using testing::read_file_or_missing;
using testing::TempFolder;
using testing::write_file;

// The title is built from result.id, since the parameter has already been moved from: page("w",
// "p") is titled "page w".
WikiPage page(std::string id, std::string project_id, std::int64_t position = 0) {
  WikiPage result;
  result.id = std::move(id);
  result.project_id = std::move(project_id);
  result.title = "page " + result.id;
  result.position = position;
  return result;
}

class ProjectRecordsTest : public ::testing::Test {
 protected:
  // Writes past the stores, so a test can choose times and content that create would stamp itself,
  // or file a record under a folder other than the one its project_id names. A failed assertion
  // here leaves put alone; the test that called it runs on.
  template <typename Record>
  void put(const std::string& folder, const Record& record) {
    ASSERT_TRUE(
        fs::write_in(file::posix_file_system(), root_ / folder, record.id, record).has_value());
  }

  // Stores `record` in `folder`; `store` must list it as stored, less its content tree.
  template <typename Store, typename Record>
  void expect_listed_without_tree(Store& store, const std::string& folder, const Record& record) {
    put(folder, record);
    Record listed = record;
    listed.nodes.clear();
    // front() is the stored record only while nothing else sorts before it, so callers keep a
    // single record of that kind in the project.
    EXPECT_EQ(store.list_by_project(record.project_id)->front(), listed);
  }

  // Members are initialised in the order declared, so the folder and the sources must stay above
  // the three stores built from them. The stores share one clock: setting it moves the time for
  // each of them.
  TempFolder root_;
  testing::Sources sources_;
  Wiki wiki_{root_.path(), sources_.clock, sources_.ids, file::posix_file_system()};
  Meetings meetings_{root_.path(), sources_.clock, sources_.ids, file::posix_file_system()};
  Actors actors_{root_.path(), sources_.clock, sources_.ids, file::posix_file_system()};
};

TEST_F(ProjectRecordsTest, CreateWritesIntoTheFolderItsProjectIdNamesAndStampsBothTimes) {
  // An empty id asks for one from the id source, whereas an id given by the caller is checked, as
  // the refusals below show.
  const auto created = wiki_.create(page("", "p"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->id, testing::kFirstId);
  EXPECT_EQ(created->created_at, at(1'700'000'000));
  EXPECT_EQ(created->updated_at, created->created_at);
  EXPECT_TRUE(exists(root_ / ("p/wiki/" + created->id + ".json")));
  EXPECT_FALSE(exists(root_ / "p/project.json"));  // no project needed
  EXPECT_EQ(*wiki_.get_by_id(created->id), *created);
  EXPECT_EQ(*wiki_.list_by_project("p"), std::vector<WikiPage>{*created});

  EXPECT_EQ(wiki_.create(page("x", "")).error().display(), "invalid id \"\"");
  EXPECT_EQ(wiki_.create(page("x", "../p")).error().display(), "invalid id \"../p\"");
  EXPECT_EQ(wiki_.create(page("a/b", "p")).error().display(), "invalid id \"a/b\"");
  // An empty project id, joined without a check, would lead to a wiki folder directly under the
  // root; its absence shows that the refusal came before anything was made.
  EXPECT_FALSE(exists(root_ / "wiki"));
}

TEST_F(ProjectRecordsTest, LookupsByIdTakeTheFirstFolderInByteOrder) {
  put("b/wiki", page("x", "b"));
  put("a/wiki", page("x", "a"));
  put("B/wiki", page("y", "B"));
  put("a/wiki", page("y", "a"));
  // Bytes are compared, not letters: "B" (0x42) comes before "a" (0x61), so y is found in B, while
  // x is found in a ahead of b.
  EXPECT_EQ(wiki_.get_by_id("x")->project_id, "a");
  EXPECT_EQ(wiki_.get_by_id("y")->project_id, "B");

  // Saving and deleting pick the same first match as reading. The nodes go to the copy in a; once
  // that copy is deleted, the one in b comes to light, still without nodes. The second delete
  // takes b's copy and the third finds none.
  ASSERT_TRUE(wiki_.save_nodes("x", one_node("n"), at(5)));
  EXPECT_EQ(wiki_.get_by_id("x")->nodes, one_node("n"));
  EXPECT_TRUE(wiki_.delete_("x"));
  EXPECT_EQ(wiki_.get_by_id("x")->project_id, "b");
  EXPECT_TRUE(wiki_.get_by_id("x")->nodes.empty());
  EXPECT_TRUE(wiki_.delete_("x"));
  EXPECT_EQ(wiki_.delete_("x").error(), StoreError::not_found());
  EXPECT_EQ(wiki_.get_by_id("x").error(), StoreError::not_found());
}

TEST_F(ProjectRecordsTest, TheFolderDecidesMembershipOfAListing) {
  put("p/wiki", page("own", "p", 10));
  put("p/wiki", page("foreign", "q", -1));  // filed under p, naming q
  put("q/wiki", page("other", "q"));
  put("p/wiki", page("tie-b", "p", 9));
  put("p/wiki", page("tie-a", "p", 9));
  // Lowest position first: -1, 9, 9, 10. The two at 9 come out as tie-a, tie-b although they were
  // written the other way round, and the record naming q is listed because it lies in p's folder.
  EXPECT_EQ(ids_of(*wiki_.list_by_project("p")),
            (std::vector<std::string>{"foreign", "tie-a", "tie-b", "own"}));
  EXPECT_TRUE(wiki_.list_by_project("missing")->empty());
  // For a listing, an id that may not be used in a path is the same as a project without records:
  // an empty list, not an error.
  EXPECT_TRUE(wiki_.list_by_project("..")->empty());
}

TEST_F(ProjectRecordsTest, ListsDropNodesAndSortEachKindInItsOrder) {
  const auto note = [](std::string id, time::GoTime date) {
    MeetingNote result;
    result.id = std::move(id);
    result.project_id = "p";
    result.date = date;
    result.nodes = one_node("n-" + result.id);
    return result;
  };
  put("p/meetings", note("old", at(100)));
  put("p/meetings", note("b", at(300)));
  // The same instant as b's date under another offset. Meetings are listed newest first by
  // instant, so a and b tie at 300 and a goes first, with old at 100 last.
  put("p/meetings", note("a", time::GoTime{300, 0, 7200}));
  EXPECT_EQ(ids_of(*meetings_.list_by_project("p")), (std::vector<std::string>{"a", "b", "old"}));
  EXPECT_TRUE(meetings_.list_by_project("p")->front().nodes.empty());
  EXPECT_EQ(meetings_.get_by_id("a")->nodes, one_node("n-a"));

  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
           {"1", "bob"}, {"2", "alice"}, {"3", "Alice"}}) {
    Actor actor;
    actor.id = id;
    actor.project_id = "p";
    actor.name = name;
    put("p/actors", actor);
  }
  // Names are ordered by bytes, capitals before small letters: Alice (3), alice (2), bob (1).
  EXPECT_EQ(ids_of(*actors_.list_by_project("p")), (std::vector<std::string>{"3", "2", "1"}));
}

// A listing copies each held record without its content tree: every other member must come as
// stored.
TEST_F(ProjectRecordsTest, ListsKeepEveryMemberButTheContentTree) {
  WikiPage stored = page("w", "p", 4);
  stored.parent_page_id = "parent";
  stored.created_at = at(1);
  stored.updated_at = at(2);
  stored.nodes = one_node("n");
  expect_listed_without_tree(wiki_, "p/wiki", stored);
  EXPECT_EQ(wiki_.get_by_id("w")->nodes, one_node("n"));

  MeetingNote note;
  note.id = "m";
  note.project_id = "p";
  note.title = "Planning";
  note.date = at(3);
  note.created_at = at(4);
  note.updated_at = at(5);
  note.nodes = one_node("n");
  expect_listed_without_tree(meetings_, "p/meetings", note);
}

TEST_F(ProjectRecordsTest, ABadFileFailsTheListingOfItsProjectOnly) {
  MeetingNote good;
  good.id = "good";
  good.project_id = "p";
  put("p/meetings", good);
  // The date is a number where a time is expected, so the text parses as JSON but not as a
  // meeting. The listing then gives an error that starts with the file's path rather than leaving
  // the record out, while get_by_id still reads its good neighbour.
  write_file(root_ / "p/meetings/bad.json", "{\"date\": 5}");
  const auto listed = meetings_.list_by_project("p");
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().is<StoreError::Decode>());
  EXPECT_TRUE(listed.error().display().starts_with(root_ / "p/meetings/bad.json: "));
  EXPECT_TRUE(meetings_.list_by_project("q")->empty());
  EXPECT_TRUE(meetings_.get_by_id("good"));
}

TEST_F(ProjectRecordsTest, UpdateKeepsCreationTimeAndNodesAndNeedsTheRightProject) {
  WikiPage stored = page("w", "p", 3);
  stored.created_at = at(1);
  stored.nodes = one_node("kept");
  put("p/wiki", stored);

  WikiPage changed = page("w", "p", 7);
  changed.title = "renamed";
  changed.created_at = at(2);
  changed.nodes = one_node("dropped");
  sources_.clock->set(at(9));
  const auto updated = wiki_.update(changed);
  ASSERT_TRUE(updated);
  // From here on `changed` is the expected result: the caller's created_at and nodes are put back
  // to the stored ones and updated_at becomes the clock's 9, while the title and position sent in
  // stay.
  changed.created_at = at(1);
  changed.nodes = one_node("kept");
  changed.updated_at = at(9);
  EXPECT_EQ(*updated, changed);
  EXPECT_EQ(*wiki_.get_by_id("w"), changed);

  // The file's text is kept to show that a refused update writes nothing. Page w exists, but under
  // p; an update naming q neither finds it there nor moves it, and does not make a folder for q.
  const std::string before = read_file_or_missing(root_ / "p/wiki/w.json");
  EXPECT_EQ(wiki_.update(page("w", "q")).error(), StoreError::not_found());
  EXPECT_EQ(wiki_.update(page("w", "..")).error(), StoreError::not_found());
  EXPECT_FALSE(exists(root_ / "q"));
  EXPECT_EQ(read_file_or_missing(root_ / "p/wiki/w.json"), before);

  Actor actor;
  actor.id = "a";
  actor.project_id = "p";
  actor.created_at = at(1);
  put("p/actors", actor);
  actor.created_at = at(50);
  actor.attributes = domain::AttributeMap{};
  const auto updated_actor = actors_.update(actor);
  ASSERT_TRUE(updated_actor);
  EXPECT_EQ(updated_actor->created_at, at(1));
  EXPECT_EQ(updated_actor->updated_at, at(9));
  EXPECT_EQ(*actors_.get_by_id("a"), *updated_actor);
}

TEST_F(ProjectRecordsTest, SaveNodesSetsTheChangeTimeOnlyWhenGiven) {
  WikiPage stored = page("w", "p");
  stored.updated_at = at(1);
  put("p/wiki", stored);
  // The call returns the nodes it saved. Without a time the stored updated_at of 1 stays; with
  // one, the given time is written, not the clock's.
  EXPECT_EQ(*wiki_.save_nodes("w", one_node("a"), std::nullopt), one_node("a"));
  EXPECT_EQ(wiki_.get_by_id("w")->updated_at, at(1));
  ASSERT_TRUE(wiki_.save_nodes("w", one_node("b"), at(8)));
  EXPECT_EQ(wiki_.get_by_id("w")->updated_at, at(8));
  EXPECT_EQ(wiki_.save_nodes("missing", {}, std::nullopt).error(), StoreError::not_found());
}

TEST_F(ProjectRecordsTest, AFileThatCannotBeRemovedIsReported) {
  file::testing::FaultyFileSystem faulty;
  const Wiki wiki(root_.path(), sources_.clock, sources_.ids, faulty);
  put("p/wiki", page("w", "p"));
  faulty.inject({.step = file::testing::Step::kRemoveFile, .code = EACCES});
  // The error must name the file that stayed behind, followed by the system's text and number for
  // EACCES, and the record must still be on disk.
  EXPECT_EQ(wiki.delete_("w").error().display(),
            root_ / "p/wiki/w.json: Permission denied (os error 13)");
  EXPECT_TRUE(exists(root_ / "p/wiki/w.json"));
}

}  // namespace
}  // namespace tessel::store
