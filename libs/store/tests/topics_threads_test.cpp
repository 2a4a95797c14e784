// Topics with their links, and the threads and messages filed under them.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/threads.hpp"
#include "tessel/store/topics.hpp"

namespace tessel::store {
namespace {

using domain::Message;
using domain::Thread;
using domain::Topic;
using domain::TopicLink;
using gocompat::json::RawJson;
using testing::at;
using testing::exists;
using testing::ids_of;
using testing::TempFolder;
using testing::write_file;

// Returns the text of a refused listing, or "listed" when it was not refused.
template <typename Listed>
std::string refusal_of(const Listed& listed) {
  return listed ? std::string("listed") : listed.error().display();
}

// Leaves the timestamps and the links at their defaults. Tests that compare whole records fill in
// the times they expect afterwards.
Topic topic(std::string id, std::string project_id) {
  Topic result;
  result.id = std::move(id);
  result.project_id = std::move(project_id);
  // Reads `result.id`, since the parameter `id` has already been moved from. Topic "t" gets the
  // name "topic t".
  result.name = "topic " + result.id;
  return result;
}

// An empty `id` makes the store assign one when the link is added.
TopicLink link(std::string id, std::string topic_id, std::string resource_id) {
  TopicLink result;
  result.id = std::move(id);
  result.topic_id = std::move(topic_id);
  result.resource_id = std::move(resource_id);
  result.resource_type = domain::Closed<domain::TopicLinkType>("wiki");
  return result;
}

Thread thread(std::string id, std::string topic_id) {
  Thread result;
  result.id = std::move(id);
  result.topic_id = std::move(topic_id);
  result.name = "thread " + result.id;
  return result;
}

// Sets no author, which lets a test check that the store does not add one.
Message message(std::string id, std::string thread_id) {
  Message result;
  result.id = std::move(id);
  result.thread_id = std::move(thread_id);
  result.body = "body of " + result.id;
  return result;
}

// Members are built in the order they are declared, and that order matters: `threads_` takes
// `topics_`, `messages_` takes `threads_`, and all three need the folder and the sources first.
// GoogleTest builds a new fixture for each test, so records and clock changes do not carry over.
class TopicsThreadsTest : public ::testing::Test {
 protected:
  TempFolder root_;
  testing::Sources sources_;
  Topics topics_{root_.path(), sources_.clock, sources_.ids, file::posix_file_system()};
  Threads threads_{root_.path(), sources_.clock, sources_.ids, topics_, file::posix_file_system()};
  Messages messages_{root_.path(), sources_.clock, sources_.ids, threads_,
                     file::posix_file_system()};
};

TEST_F(TopicsThreadsTest, LinksAreAddedAndRemovedInsideTheTopicFile) {
  ASSERT_TRUE(topics_.create(topic("t", "p")));
  ASSERT_TRUE(topics_.add_link(link("", "t", "w1")));
  ASSERT_TRUE(topics_.add_link(link("l2", "t", "w1")));  // the same resource again
  ASSERT_TRUE(topics_.add_link(link("l3", "t", "w2")));
  // Links keep the order in which they were added. Two links to "w1" stay side by side, so a
  // resource may be linked twice as long as the link ids differ.
  EXPECT_EQ(topics_.get_by_id("t")->links,
            (std::vector<TopicLink>{link(testing::kFirstId, "t", "w1"), link("l2", "t", "w1"),
                                    link("l3", "t", "w2")}));

  // Moves the clock so that the `updated_at` checked below can only come from a removal.
  sources_.clock->set(at(50));
  ASSERT_TRUE(topics_.remove_link("t", "l2"));
  // Removing a link that the topic does not have succeeds, while naming a topic that does not
  // exist gives not_found, as the last check shows.
  ASSERT_TRUE(topics_.remove_link("t", "no such link"));
  const Topic stored = *topics_.get_by_id("t");
  EXPECT_EQ(ids_of(stored.links), (std::vector<std::string>{testing::kFirstId, "l3"}));
  EXPECT_EQ(stored.updated_at, at(50));
  EXPECT_EQ(topics_.add_link(link("x", "missing", "w")).error(), StoreError::not_found());
  EXPECT_EQ(topics_.remove_link("missing", "l3").error(), StoreError::not_found());
}

// An update takes name, state and resolution from the given topic, keeps links, nodes, description
// nodes and creation time from the file, and stamps `updated_at` from the clock.
TEST_F(TopicsThreadsTest, UpdateKeepsLinksNodesAndDescriptionNodes) {
  Topic stored = topic("t", "p");
  stored.links = {link("l", "t", "w")};
  // The list element is itself a holder, so the inner `emplace` has to create the node before its
  // id can be set.
  stored.nodes.emplace_back().emplace().id = "n";
  stored.description_nodes = RawJson(R"({"type":"doc"})");
  stored.created_at = at(1);
  // Written straight to the file instead of through `create`, so the stored nodes and the creation
  // time of 1 are exactly the ones set here.
  ASSERT_TRUE(fs::write_in(file::posix_file_system(), root_ / "p/topics", "t", stored));

  Topic changed = topic("t", "p");
  changed.name = "renamed";
  changed.state = domain::Closed<domain::TopicState>("closed");
  changed.resolution = "done";
  // Differs from the stored value on purpose: the update must ignore it.
  changed.description_nodes = RawJson("[]");
  sources_.clock->set(at(9));
  const auto updated = topics_.update(changed);
  ASSERT_TRUE(updated);
  // From here on `changed` serves as the expected result: the members that the update must
  // preserve are copied back from `stored`, and the new time is filled in.
  changed.links = stored.links;
  changed.nodes = stored.nodes;
  changed.created_at = at(1);
  changed.updated_at = at(9);
  // Raw JSON comes back as the file holds it, indented; its compact text is what was stored.
  EXPECT_EQ(updated->description_nodes.compact(), R"({"type":"doc"})");
  changed.description_nodes = updated->description_nodes;
  EXPECT_EQ(*updated, changed);
  EXPECT_EQ(topics_.get_by_id("t")->name, "renamed");
  // Topic "t" exists, but in project "p". Giving project "q" is not_found, so an update cannot
  // move a topic to another project.
  EXPECT_EQ(topics_.update(topic("t", "q")).error(), StoreError::not_found());

  const auto listed = *topics_.list_by_project("p");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].links.empty() && listed[0].nodes.empty());
  // Every other member is listed as stored.
  Topic without_tree = *topics_.get_by_id("t");
  without_tree.links.clear();
  without_tree.nodes.clear();
  EXPECT_EQ(listed[0], without_tree);

  sources_.clock->set(at(10));
  // Saving description nodes is a separate call from `update`. It replaces only them and moves
  // `updated_at` from 9 to 10, leaving the links alone.
  ASSERT_TRUE(topics_.save_description_nodes("t", RawJson(R"({"a": [1, 2]})")));
  const Topic described = *topics_.get_by_id("t");
  EXPECT_EQ(described.description_nodes.compact(), R"({"a":[1,2]})");
  EXPECT_EQ(described.updated_at, at(10));
  EXPECT_EQ(described.links, stored.links);
}

TEST_F(TopicsThreadsTest, ThreadsAndMessagesAreFiledWithTheProjectThatHoldsTheirParent) {
  ASSERT_TRUE(topics_.create(topic("t", "p")));
  // The thread names only its topic. The store finds that the topic lies in project "p" and files
  // the thread there, under the id it generated for the empty one.
  const auto created = threads_.create(thread("", "t"));
  ASSERT_TRUE(created);
  // The clock has not been set in this test, so this is its starting time.
  EXPECT_EQ(created->created_at, at(1'700'000'000));
  EXPECT_TRUE(exists(root_ / ("p/threads/" + created->id + ".json")));
  Message given = message("m", created->id);
  const auto posted = messages_.create(given);
  ASSERT_TRUE(posted);
  // The creation time is the only member the store may change, so `given` with that time added
  // must equal what `create` returned and what is read back.
  given.created_at = at(1'700'000'000);
  EXPECT_EQ(*posted, given);  // no author added
  EXPECT_TRUE(exists(root_ / "p/messages/m.json"));
  EXPECT_EQ(*messages_.get_by_id("m"), given);
  EXPECT_EQ(*messages_.list_by_thread(created->id), std::vector<Message>{given});
}

TEST_F(TopicsThreadsTest, AChildOfAParentThatNoProjectHoldsIsRefused) {
  EXPECT_EQ(threads_.create(thread("x", "no-topic")).error().display(),
            "topic \"no-topic\" not found in any project");
  // Quotes inside an id are escaped in the error text.
  EXPECT_EQ(messages_.create(message("x", "no \"thread\"")).error().display(),
            R"(thread "no \"thread\"" not found in any project)");
  // An id that looks like a path gets the same refusal as any unknown topic.
  EXPECT_EQ(threads_.create(thread("x", "../t")).error().display(),
            "topic \"../t\" not found in any project");
  // A refused create leaves nothing behind, not even a project folder.
  EXPECT_TRUE(std::filesystem::is_empty(root_.path()));
  // Listing under an unknown parent is an error and not an empty list.
  EXPECT_EQ(refusal_of(threads_.list_by_topic("no-topic")),
            "topic \"no-topic\" not found in any project");
  EXPECT_EQ(refusal_of(messages_.list_by_thread("no-thread")),
            "thread \"no-thread\" not found in any project");
}

TEST_F(TopicsThreadsTest, ListingChildrenOfADataFolderThatCannotBeSearchedIsAnError) {
  file::testing::FaultyFileSystem faulty;
  const Topics topics(root_.path(), sources_.clock, sources_.ids, faulty);
  const Threads threads(root_.path(), sources_.clock, sources_.ids, topics, faulty);
  const Messages messages(root_.path(), sources_.clock, sources_.ids, threads, faulty);
  // The records are stored before any fault is injected, so the failures below come from the
  // search alone.
  ASSERT_TRUE(topics.create(topic("t", "p")));
  ASSERT_TRUE(threads.create(thread("h", "t")));
  const std::string denied = root_.path() + ": Permission denied (os error 13)";
  // Finding the parent means listing the project folders in the root. When that fails, the caller
  // must see the system error; "not found in any project" would wrongly say that the topic is
  // gone.
  faulty.inject({.step = file::testing::Step::kListFolder, .code = EACCES, .path = root_.path()});
  const auto thread_list = threads.list_by_topic("t");
  ASSERT_FALSE(thread_list.has_value());
  EXPECT_EQ(thread_list.error().display(), denied);
  // Injected again so that the message listing meets a fault of its own.
  faulty.inject({.step = file::testing::Step::kListFolder, .code = EACCES, .path = root_.path()});
  const auto message_list = messages.list_by_thread("h");
  ASSERT_FALSE(message_list.has_value());
  EXPECT_EQ(message_list.error().display(), denied);
  // With the faults cleared the same calls succeed, and a thread without messages gives an empty
  // list instead of an error.
  faulty.clear_faults();
  EXPECT_EQ(ids_of(*threads.list_by_topic("t")), (std::vector<std::string>{"h"}));
  EXPECT_TRUE(messages.list_by_thread("h")->empty());
}

TEST_F(TopicsThreadsTest, ThreadListsKeepToTheirTopicAndLeaveOutDamagedFiles) {
  ASSERT_TRUE(topics_.create(topic("t", "p")));
  ASSERT_TRUE(topics_.create(topic("u", "p")));
  ASSERT_TRUE(threads_.create(thread("b", "t")));
  ASSERT_TRUE(threads_.create(thread("a", "t")));
  ASSERT_TRUE(threads_.create(thread("c", "u")));
  // Names topic "t", so it would belong in the list if it could be read, but its `createdAt` is a
  // bare number. The listing skips it and still succeeds.
  write_file(root_ / "p/threads/0.json", "{\"topicId\": \"t\", \"createdAt\": 5}");
  // Both threads have the same creation time, and they come back by id although "b" was created
  // first.
  EXPECT_EQ(ids_of(*threads_.list_by_topic("t")), (std::vector<std::string>{"a", "b"}));

  // A rename keeps the creation time even though the clock now stands at 3, and it stores the name
  // with its outer spaces.
  sources_.clock->set(at(3));
  ASSERT_TRUE(threads_.rename("a", " new name "));
  Thread renamed = thread("a", "t");
  renamed.name = " new name ";
  renamed.created_at = at(1'700'000'000);
  EXPECT_EQ(threads_.list_by_topic("t")->front(), renamed);
  EXPECT_EQ(threads_.rename("missing", "x").error(), StoreError::not_found());
}

TEST_F(TopicsThreadsTest, RemovingAParentLeavesItsChildrenAndRefusesToListThem) {
  ASSERT_TRUE(topics_.create(topic("t", "p")));
  ASSERT_TRUE(threads_.create(thread("h", "t")));
  ASSERT_TRUE(messages_.create(message("m", "h")));
  ASSERT_TRUE(topics_.delete_("t"));
  EXPECT_EQ(refusal_of(threads_.list_by_topic("t")), "topic \"t\" not found in any project");
  EXPECT_TRUE(exists(root_ / "p/threads/h.json"));
  // New children are refused as well once the topic is gone, even though the project still holds
  // the thread "h".
  EXPECT_EQ(threads_.create(thread("late", "t")).error().display(),
            "topic \"t\" not found in any project");

  // An orphaned thread can still be deleted by its id, and so can the orphaned message below.
  // Deleting needs no parent, unlike listing and creating.
  ASSERT_TRUE(threads_.delete_("h"));
  EXPECT_EQ(refusal_of(messages_.list_by_thread("h")), "thread \"h\" not found in any project");
  EXPECT_TRUE(exists(root_ / "p/messages/m.json"));
  ASSERT_TRUE(messages_.delete_("m"));
  // A second delete of the same id reports not_found.
  EXPECT_EQ(messages_.delete_("m").error(), StoreError::not_found());
  EXPECT_EQ(threads_.delete_("h").error(), StoreError::not_found());
  EXPECT_EQ(topics_.delete_("t").error(), StoreError::not_found());
}

TEST_F(TopicsThreadsTest, TopicsListOldestFirstAndAreLookedUpInTheFirstFolder) {
  // The clock is set back between creates, so the order of creation differs from the order of the
  // timestamps. "late" is written first at 20, then "b" and "a" at 10; the list gives "a", "b",
  // "late", with the tie at 10 settled by id.
  sources_.clock->set(at(20));
  ASSERT_TRUE(topics_.create(topic("late", "p")));
  sources_.clock->set(at(10));
  ASSERT_TRUE(topics_.create(topic("b", "p")));
  ASSERT_TRUE(topics_.create(topic("a", "p")));
  // The same id may exist in two projects. Lookup by id then returns the one in "0-first", which
  // sorts before "p", although the topic in "p" was written earlier.
  ASSERT_TRUE(topics_.create(topic("a", "0-first")));
  EXPECT_EQ(ids_of(*topics_.list_by_project("p")), (std::vector<std::string>{"a", "b", "late"}));
  EXPECT_EQ(topics_.get_by_id("a")->project_id, "0-first");
  // Filing a thread uses the same choice of project as the lookup, so it lands in "0-first".
  ASSERT_TRUE(threads_.create(thread("h", "a")));
  EXPECT_TRUE(exists(root_ / "0-first/threads/h.json"));
}

}  // namespace
}  // namespace tessel::store
