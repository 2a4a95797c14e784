// Content trees: node lists keep empty entries in place, replace whole trees with set_nodes, and
// handle trees as deep as a file can hold (each level nests two JSON containers, so the scanner's
// limit of 10000 admits 4999 levels of nodes under a task) without exhausting any stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "record_test_support.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/domain/with_nodes.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::domain {
namespace {

using testing::read_record;
using testing::write_record;

constexpr int kDeepestTree = 4999;

// Returns the compact stored form of a task whose nodes nest `depth` levels, one node per level.
std::string deep_task_compact(int depth) {
  const std::string zero =
      R"("createdAt":"0001-01-01T00:00:00Z","updatedAt":"0001-01-01T00:00:00Z")";
  std::string text =
      R"({"id":"t","projectId":"p","priority":"none","title":"deep","position":1024,"nodes":)";
  for (int level = 1; level <= depth; ++level) {
    text += R"([{"id":"n)" + std::to_string(level) + R"(","type":"urn:hd:node:text",)";
    if (level > 1) text += R"("parentId":"n)" + std::to_string(level - 1) + R"(",)";
    text += R"("contextId":"t","contextType":"task","content":null,"position":0,)" + zero;
    if (level < depth) text += R"(,"children":)";
  }
  for (int level = 1; level <= depth; ++level) text += "}]";
  text += "," + zero + "}";
  return text;
}

// Returns how many levels of first children hang under `nodes`, counted without recursion.
int depth_of(const NodeList& nodes) {
  int depth = 0;
  for (const NodeList* level = &nodes; !level->empty() && level->front(); ++depth) {
    level = &level->front()->children;
  }
  return depth;
}

TEST(DeepNodeTree, ReadsAndWritesBackUnchangedOnASmallStack) {
  const std::string stored = deep_task_compact(kDeepestTree);
  test_support::run_on_small_stack(
      [&] {
        auto task = read_record<Task>(stored);
        ASSERT_TRUE(task) << task.error();
        EXPECT_EQ(depth_of(task->nodes), kDeepestTree);

        auto written = gocompat::json::to_vec_compact(*task);
        ASSERT_TRUE(written) << written.error().display();
        EXPECT_TRUE(*written == stored);

        Task copy = *task;  // copies, compares and releases without one call per level
        EXPECT_TRUE(copy == *task);
        copy.nodes.front()->children.front()->id = "changed";
        EXPECT_FALSE(copy == *task);
        EXPECT_EQ(task->nodes.front()->children.front()->id, "n2");
      },
      512 * 1024);
}

TEST(DeepNodeTree, OneLevelMoreThanTheScannerAdmitsIsRefused) {
  auto task = read_record<Task>(deep_task_compact(kDeepestTree + 1));
  ASSERT_FALSE(task);
  EXPECT_EQ(task.error(), "JSON nested too deeply");
}

TEST(DeepNodeTree, DeepTreesKeepTheStoredIndentation) {
  // Indented text grows with the square of the depth, so the stored form is shown at 200 levels.
  auto task = read_record<Task>(deep_task_compact(200));
  ASSERT_TRUE(task);
  auto stored = write_record(*task);
  ASSERT_TRUE(stored) << stored.error();
  auto again = read_record<Task>(*stored);
  ASSERT_TRUE(again);
  EXPECT_TRUE(*again == *task);
  EXPECT_EQ(write_record(*again), stored);
  const std::string innermost(2 * (2 * 200 + 1), ' ');
  EXPECT_NE(stored->find("\n" + innermost + "\"id\": \"n200\","), std::string::npos);
}

Node node(std::string id) {
  Node result;
  result.id = std::move(id);
  result.type = "urn:hd:node:text";
  return result;
}

TEST(NodeList, NullEntriesAreWrittenBackAsNull) {
  Task task;
  task.nodes = NodeList{std::nullopt, node("a")};
  task.nodes[1]->children = NodeList{std::nullopt};
  auto written = gocompat::json::to_vec_compact(task);
  ASSERT_TRUE(written);
  EXPECT_NE(written->find(R"("nodes":[null,{"id":"a")"), std::string::npos) << *written;
  EXPECT_NE(written->find(R"("children":[null]})"), std::string::npos) << *written;
}

TEST(NodeList, CopiesAreIndependentAndCompareByContent) {
  NodeList tree{node("root"), std::nullopt};
  tree[0]->children = NodeList{node("child")};
  tree[0]->children[0]->content = AttributeMap{};

  NodeList copy = tree;
  EXPECT_EQ(copy, tree);
  copy[0]->children[0]->content.reset();
  EXPECT_NE(copy, tree);
  EXPECT_TRUE(tree[0]->children[0]->content.has_value());

  copy = tree;
  EXPECT_EQ(copy, tree);
  copy[0]->children.push_back(std::nullopt);
  EXPECT_NE(copy, tree);
  copy = tree;
  copy[1] = node("filled");
  EXPECT_NE(copy, tree);
}

template <typename Record>
void expect_set_nodes_replaces_only_the_tree(Record record) {
  record.id = "r";
  record.nodes = NodeList{node("old")};
  Record expected = record;
  NodeList replacement{std::nullopt, node("new")};
  expected.nodes = replacement;
  record.set_nodes(std::move(replacement));
  EXPECT_EQ(record, expected);
}

TEST(WithNodes, MeetingNotesTopicsAndWikiPagesReplaceTheirTree) {
  static_assert(WithNodes<MeetingNote> && WithNodes<Topic> && WithNodes<WikiPage>);
  static_assert(!WithNodes<Task>);
  MeetingNote note;
  note.title = "Sync";
  expect_set_nodes_replaces_only_the_tree(note);
  Topic topic;
  topic.links.emplace_back().id = "l";
  topic.description_nodes = gocompat::json::RawJson("[]");
  expect_set_nodes_replaces_only_the_tree(topic);
  WikiPage page;
  page.position = 7;
  expect_set_nodes_replaces_only_the_tree(page);
}

}  // namespace
}  // namespace tessel::domain
