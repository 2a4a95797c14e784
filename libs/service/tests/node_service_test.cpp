/*
 * Drives the node service through creating, moving, editing and deleting nodes, then judges it by
 * the returned errors, the text of the stored files and the log of attachment references. The
 * tests of one fixture share its repositories, clock, id source and fault injector, so a change
 * made through the service can be read back past it. Creating a node can already log references,
 * so tests that look at a later step empty the log first. The last tests use a workspace of their
 * own, without a recorder, for wiki pages and meeting notes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <map>
#include <thread>

#include "support/embeds.hpp"
#include "support/recording_reconciler.hpp"
#include "support/task_fixture.hpp"
#include "support/workspace.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/service/nodes.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;
using domain::Node;
using gocompat::json::GoAny;
using Calls = std::vector<std::string>;
using testing::embedding;
using testing::error_text;

constexpr std::string_view kProject = "p1";
// A content group type whose embeds are recorded as references when its content is stored. Tests
// that only need nodes in a tree use the plain text type, which records none.
constexpr std::string_view kGroup = "urn:hd:node:project-content-group";

// The fixture: project p1 in a real data folder, the node service over it with a recording
// reconciler, and project saves that can be made to fail.
class NodeServiceTest : public ::testing::Test {
 protected:
  // The project goes in through the repository, so it leaves nothing in the reconciler's log and,
  // having its own id, leaves the first generated id for the first node.
  NodeServiceTest() {
    domain::Project project;
    project.id = std::string(kProject);
    project.name = "Project";
    (void)workspace.repositories->projects().create(std::move(project)).value();
  }

  // Builds a new service on each call, so whatever carries over from one call to the next has to
  // come from the shared services and the stored files.
  NodeService nodes() const { return NodeService(services); }

  // Position -1 asks for the place after the last sibling. A refusal is reported as a test failure
  // but does not stop the test, which goes on with an empty node.
  Node create(std::string_view type, std::optional<std::string> parent = std::nullopt,
              std::int64_t position = -1,
              std::optional<domain::AttributeMap> content = std::nullopt) {
    auto made = nodes().create({.node_type = std::string(type),
                                .parent_id = std::move(parent),
                                .context_id = std::string(kProject),
                                .context_type = ContextType::kProject,
                                .position = position,
                                .content = std::move(content)});
    EXPECT_TRUE(made.has_value()) << error_text(made);
    return made.value_or(Node{});
  }

  // Returns the stored position of every node of the project, by id.
  std::map<std::string, std::int64_t> positions() const {
    std::map<std::string, std::int64_t> by_id;
    const domain::Project project = workspace.repositories->projects().get_by_id(kProject).value();
    for (const auto& node : project.nodes) {
      // Entries of a stored node list can be null. This relies on the tests that call it having
      // stored none.
      by_id[node->id] = node->position;
    }
    return by_id;
  }

  // Comparing this text before and after a call shows whether the stored project changed. A
  // rewrite with the very same bytes would go unnoticed.
  std::string project_file() const {
    return workspace.file(std::string(kProject) + "/project.json");
  }

  // Makes every later save of the project's nodes fail as a full disk does.
  void fail_project_saves() {
    // A save fills the temporary file first, so failing its appends leaves project.json with its
    // old content. The fault stays active until clear_faults() is called.
    faulty.inject({.step = file::testing::Step::kAppend,
                   .code = ENOSPC,
                   .path = project_temporary_file(),
                   .every = true});
  }
  std::string project_temporary_file() const {
    return workspace.folder / (std::string(kProject) + "/project.json.tmp");
  }

  // The order of these members matters, as they are initialised from top to bottom: the workspace
  // is built over the faulty file system, and the services take the repositories, clock and ids
  // from the workspace and the reconciler declared above them.
  file::testing::FaultyFileSystem faulty;
  testing::Workspace workspace{faulty};
  std::shared_ptr<testing::RecordingReconciler> reconciler =
      std::make_shared<testing::RecordingReconciler>();
  Services services = Services(workspace.repositories, faulty, workspace.clock, workspace.ids)
                          .with_attachments(reconciler);
};

TEST_F(NodeServiceTest, CreateChecksTypeRootAndChildRulesBeforeWriting) {
  const Node text = create("urn:hd:node:text");
  const Node checklist = create("urn:hd:node:checklist", text.id);
  const std::string before = project_file();

  struct Case {
    CreateNodeRequest request;
    std::string refusal;
  };
  const auto request = [](std::string_view type, std::optional<std::string> parent,
                          ContextType context = ContextType::kProject) {
    return CreateNodeRequest{.node_type = std::string(type),
                             .parent_id = std::move(parent),
                             .context_id = std::string(kProject),
                             .context_type = context,
                             .position = -1,
                             .content = std::nullopt};
  };
  // Each case breaks a single rule: a type outside the catalogue, a root its context does not
  // allow (twice), a parent that does not exist, and a child its parent's type does not take.
  const Case cases[] = {
      {request("urn:hd:node:rtt:attachment-embed", std::nullopt),
       "unknown node type: urn:hd:node:rtt:attachment-embed"},
      {request("urn:hd:node:question", std::nullopt, ContextType::kWiki),
       "node type urn:hd:node:question is not allowed as root in context wiki"},
      {request("urn:hd:node:wiki-block", std::nullopt),
       "node type urn:hd:node:wiki-block is not allowed as root in context project"},
      {request("urn:hd:node:text", "nowhere"), "parent node not found: nowhere"},
      {request("urn:hd:node:text", checklist.id),
       "node type urn:hd:node:text is not allowed as child of urn:hd:node:checklist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(nodes().create(c.request)), c.refusal);
  }
  // One comparison after the loop covers all the cases, since none of them may have written.
  EXPECT_EQ(project_file(), before);
}

TEST_F(NodeServiceTest, CreateStoresTheNewNodeWithItsDefaultsAndTimes) {
  workspace.clock->set(testing::at(1'800'000'000));
  const Node group = create("urn:hd:node:wiki-content-group");  // a root in any context
  // Ids come from a predictable source, so the first node made has a known one.
  EXPECT_EQ(group.id, testing::kFirstId);
  EXPECT_EQ(group.context_id, kProject);
  EXPECT_EQ(group.context_type.text(), "project");
  EXPECT_FALSE(group.parent_id.has_value());
  EXPECT_EQ(group.created_at, testing::at(1'800'000'000));
  EXPECT_EQ(group.content, (domain::AttributeMap{{"nodes", GoAny::array()}}));

  const Node heading = create("urn:hd:node:heading");
  EXPECT_EQ(heading.content,
            (domain::AttributeMap{{"level", GoAny::number(2)}, {"text", GoAny::string("")}}));
  // An empty map counts as content and is stored as it is. Only a request without content gets the
  // defaults of its type, which for this type would be a list of options.
  const Node choice = create("urn:hd:node:radiobutton", std::nullopt, -1, domain::AttributeMap{});
  EXPECT_EQ(choice.content, domain::AttributeMap{});

  const auto stored = workspace.repositories->projects().get_by_id(kProject).value();
  ASSERT_EQ(stored.nodes.size(), 3u);
  EXPECT_EQ(*stored.nodes[0], group);
  // Storing a node also stamps the project with the time of the change.
  EXPECT_EQ(stored.updated_at, choice.updated_at);
}

TEST_F(NodeServiceTest, CreatePlacesAfterTheLastSiblingOrWhereAsked) {
  const Node parent = create("urn:hd:node:text");
  EXPECT_EQ(create("urn:hd:node:text", parent.id).position, 0);
  // Explicit positions leave gaps. With siblings at 0, 3 and 7, the next node without a position
  // goes to 7 + 1 = 8; counting the siblings would give 3.
  create("urn:hd:node:text", parent.id, 3);
  create("urn:hd:node:text", parent.id, 7);
  EXPECT_EQ(create("urn:hd:node:text", parent.id).position, 8);
  EXPECT_EQ(create("urn:hd:node:text", parent.id, 5).position, 5);
  // An explicit position is taken as given even when a sibling already has it: no sibling is
  // shifted and no error is raised.
  EXPECT_EQ(create("urn:hd:node:text", parent.id, 5).position, 5);
  // Roots are siblings of their own.
  EXPECT_EQ(create("urn:hd:node:text").position, 1);

  // Only siblings moved below zero can be there: the next one goes just after them.
  const Node below_zero = create("urn:hd:node:text");
  // The move is needed to get below zero, because -1 in a create request means "after the last
  // sibling". The only child is then at -5, so the next one gets -4, not 0.
  ASSERT_TRUE(nodes().move_node(kProject, ContextType::kProject,
                                create("urn:hd:node:text", below_zero.id).id, below_zero.id, -5));
  EXPECT_EQ(create("urn:hd:node:text", below_zero.id).position, -4);

  // The greatest position is kept rather than overflowing.
  const Node top = create("urn:hd:node:text");
  // One more than this value would overflow a signed 64-bit integer, which is undefined behaviour
  // in C++. Both ways of creating a node therefore share the greatest position with the sibling
  // already there.
  const Node last = create("urn:hd:node:text", top.id, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(create("urn:hd:node:text", top.id).position, std::numeric_limits<std::int64_t>::max());
  auto after = nodes().create_after(kProject, ContextType::kProject, last.id, "urn:hd:node:text");
  ASSERT_TRUE(after.has_value()) << error_text(after);
  EXPECT_EQ(after->position, std::numeric_limits<std::int64_t>::max());
}

TEST_F(NodeServiceTest, CreateAfterMakesRoomDirectlyBehindTheAnchor) {
  const Node parent = create("urn:hd:node:text");
  const Node one = create("urn:hd:node:text", parent.id, 1);
  const Node anchor = create("urn:hd:node:text", parent.id, 2);
  const Node three = create("urn:hd:node:text", parent.id, 3);
  const Node five = create("urn:hd:node:text", parent.id, 5);
  // Has the position the new node will take but a different parent, so it must not be shifted.
  const Node root_at_three = create("urn:hd:node:text", std::nullopt, 3);

  // Any catalogued type goes under the anchor's parent, listed among its children or not.
  auto made =
      nodes().create_after(kProject, ContextType::kProject, anchor.id, "urn:hd:node:radiobutton");
  ASSERT_TRUE(made.has_value()) << error_text(made);
  EXPECT_EQ(made->position, 3);
  EXPECT_EQ(made->parent_id, parent.id);
  EXPECT_EQ(made->content->at("options"),
            GoAny::array({GoAny::string("Yes"), GoAny::string("No")}));

  // The new node takes 2 + 1 = 3, and every sibling at 3 or above moves up by one: 3 to 4 and 5 to
  // 6. The gap before 5 is not used up, and siblings up to the anchor stay.
  const auto after = positions();
  EXPECT_EQ(after.at(one.id), 1);
  EXPECT_EQ(after.at(anchor.id), 2);
  EXPECT_EQ(after.at(three.id), 4);
  EXPECT_EQ(after.at(five.id), 6);
  EXPECT_EQ(after.at(root_at_three.id), 3);

  EXPECT_EQ(error_text(nodes().create_after(kProject, ContextType::kProject, "nowhere",
                                            "urn:hd:node:text")),
            "node not found: nowhere");
  // The anchor is a root here, so the new node would be one too and the root rules of the context
  // apply.
  EXPECT_EQ(error_text(nodes().create_after(kProject, ContextType::kProject, parent.id,
                                            "urn:hd:node:question")),
            "node type urn:hd:node:question is not allowed as root in context project");
  EXPECT_EQ(error_text(nodes().create_after(kProject, ContextType::kProject, parent.id, "nope")),
            "unknown node type: nope");
}

TEST_F(NodeServiceTest, TreeNestsByPositionAndLeavesOutWhatNoRootReaches) {
  // Stored order: b (root, 1), orphan (parent gone), a (root, 0), b2 and b1 under b at equal
  // positions, a ring, a child of the orphan.
  const auto node = [](std::string id, std::optional<std::string> parent, std::int64_t position) {
    Node made;
    made.id = std::move(id);
    made.type = "urn:hd:node:text";
    made.parent_id = std::move(parent);
    made.position = position;
    return std::optional<Node>(std::move(made));
  };
  // The list is saved through the repository because the service would not build it: it refuses a
  // missing parent, and a move that closes a ring.
  domain::NodeList stored{node("b", std::nullopt, 1), node("orphan", "gone", 0),
                          node("a", std::nullopt, 0), node("b2", "b", 4),
                          node("b1", "b", 4),         node("r1", "r2", 0),
                          node("r2", "r1", 0),        node("under-orphan", "orphan", 0),
                          node("b0", "b", -2)};
  (void)workspace.repositories->projects().save_nodes(kProject, stored, std::nullopt).value();

  auto tree = nodes().tree(kProject, ContextType::kProject);
  ASSERT_TRUE(tree.has_value()) << error_text(tree);
  ASSERT_EQ(tree->size(), 2u);
  EXPECT_EQ((*tree)[0].id, "a");
  EXPECT_EQ((*tree)[1].id, "b");
  std::vector<std::string> children;
  for (const auto& child : (*tree)[1].children) children.push_back(child->id);
  // b0 comes first with -2. b2 and b1 are both at 4 and keep their stored order, so the sort has
  // to be stable.
  EXPECT_EQ(children, (std::vector<std::string>{"b0", "b2", "b1"}));

  // Reading a context that does not exist gives an empty tree, not an error.
  EXPECT_EQ(nodes().tree("no-such-project", ContextType::kProject).value(), std::vector<Node>{});
}

TEST_F(NodeServiceTest, MoveNeverPutsANodeUnderAMissingParentItselfOrItsDescendants) {
  const Node top = create("urn:hd:node:text");
  const Node middle = create("urn:hd:node:text", top.id);
  const Node bottom = create("urn:hd:node:text", middle.id);
  const Node other = create("urn:hd:node:text");
  const std::string before = project_file();

  // The targets are the node itself, its child and its grandchild, so a check of the direct
  // children alone would not be enough. Any of these moves would cut the subtree off from the
  // roots, and the tree would no longer show it.
  for (const std::string& target : {top.id, middle.id, bottom.id}) {
    EXPECT_EQ(error_text(nodes().move_node(kProject, ContextType::kProject, top.id, target, 0)),
              "cannot move node " + top.id + " under itself or one of its descendants");
  }
  EXPECT_EQ(error_text(nodes().move_node(kProject, ContextType::kProject, bottom.id, "nowhere", 0)),
            "parent node not found: nowhere");
  EXPECT_EQ(project_file(), before);

  workspace.clock->set(testing::at(1'900'000'000));
  // The new position is taken as given, although 9 leaves a gap for an only child.
  ASSERT_TRUE(nodes().move_node(kProject, ContextType::kProject, middle.id, other.id, 9));
  auto tree = nodes().tree(kProject, ContextType::kProject).value();
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_TRUE(tree[0].children.empty());
  ASSERT_EQ(tree[1].children.size(), 1u);
  EXPECT_EQ(tree[1].children[0]->id, middle.id);
  EXPECT_EQ(tree[1].children[0]->position, 9);
  EXPECT_EQ(tree[1].children[0]->updated_at, testing::at(1'900'000'000));
  // A root again.
  EXPECT_TRUE(nodes().move_node(kProject, ContextType::kProject, middle.id, std::nullopt, 0));
  // A missing node to move and a missing parent give different errors: this one is the plain "not
  // found".
  EXPECT_EQ(error_text(nodes().move_node(kProject, ContextType::kProject, "nope", std::nullopt, 0)),
            "not found");
}

TEST_F(NodeServiceTest, DeleteRemovesTheWholeSubtreeAndKeepsTheRestInOrder) {
  const Node a = create("urn:hd:node:text");
  const Node a1 = create("urn:hd:node:text", a.id);
  const Node b = create("urn:hd:node:text");
  // Stored after b, so the subtree of a1 is not one unbroken run in the list. Deleting has to
  // follow the parent links down to a111, two levels below, and pick the nodes out from between
  // the others.
  const Node a11 = create("urn:hd:node:text", a1.id);
  const Node a111 = create("urn:hd:node:text", a11.id);
  const Node b1 = create("urn:hd:node:text", b.id);
  ASSERT_TRUE(nodes().delete_(kProject, ContextType::kProject, a1.id));
  std::vector<std::string> left;
  const domain::Project project = workspace.repositories->projects().get_by_id(kProject).value();
  for (const auto& node : project.nodes) {
    left.push_back(node->id);
  }
  EXPECT_EQ(left, (std::vector<std::string>{a.id, b.id, b1.id}));

  const std::string before = project_file();
  // Deleting a node that is not there succeeds and changes nothing, as long as its context exists.
  ASSERT_TRUE(nodes().delete_(kProject, ContextType::kProject, "nowhere"));
  EXPECT_EQ(project_file(), before);
  (void)a111;
}

TEST_F(NodeServiceTest, AMissingContextLoadsEmptyAndFailsOnEveryChange) {
  const auto elsewhere = [](std::optional<std::string> parent) {
    return CreateNodeRequest{.node_type = "urn:hd:node:text",
                             .parent_id = std::move(parent),
                             .context_id = "gone",
                             .context_type = ContextType::kProject,
                             .position = -1,
                             .content = std::nullopt};
  };
  EXPECT_EQ(error_text(nodes().create(elsewhere(std::nullopt))), "not found");
  // The context loads as an empty node list, so looking up the parent fails before the save gets a
  // chance to report the missing context. Without a parent, as above, it is the context that is
  // reported.
  EXPECT_EQ(error_text(nodes().create(elsewhere("x"))), "parent node not found: x");
  EXPECT_EQ(
      error_text(nodes().create_after("gone", ContextType::kProject, "x", "urn:hd:node:text")),
      "node not found: x");
  EXPECT_EQ(error_text(nodes().update_content("gone", ContextType::kProject, "x", std::nullopt)),
            "not found");
  // Unlike an unknown node in an existing project, which is deleted without an error, a missing
  // context is reported.
  EXPECT_EQ(error_text(nodes().delete_("gone", ContextType::kProject, "x")), "not found");
  // A task is not created on demand: its context type is refused here, although nodes can be
  // stored in a task that exists.
  EXPECT_EQ(error_text(nodes().ensure_context("t1", ContextType::kTask, "p1")),
            "unknown context type: task");
}

TEST_F(NodeServiceTest, ContentTooDeepToBeReadBackIsRefusedBeforeAnythingChanges) {
  // Content embedding attachment a, nested `depth` deep with its own object counted.
  const auto content = [](std::size_t depth) {
    // The object counts as level 1 and this innermost array as one more, so the loop adds depth -
    // 2 arrays around it. For depth 4 it runs for levels 2 and 3, giving three arrays inside the
    // object.
    GoAny deep = GoAny::array();
    for (std::size_t level = 2; level < depth; ++level) {
      GoAny::Array around;
      // Moving the nest in keeps this linear. A braced list would copy its elements, and each
      // level would copy everything inside it again.
      around.push_back(std::move(deep));
      deep = GoAny::array(std::move(around));
    }
    domain::AttributeMap made{
        {"nodes", GoAny::array({GoAny::object(
                      {{"type", GoAny::string("urn:hd:node:rtt:attachment-embed")},
                       {"attrs", GoAny::object({{"attachmentId", GoAny::string("a")}})}})})}};
    made.insert_or_assign("deep", std::move(deep));
    return made;
  };
  const Node group = create(kGroup);
  const std::string before = project_file();
  // The number is written out here, while the depth tried below follows kMaxNodeContentNesting. A
  // change of that limit has to be made in this text too.
  const std::string refused = "content is nested too deeply: at most 9997 levels can be stored";
  const std::size_t deepest = store::fs::kMaxNodeContentNesting;

  EXPECT_EQ(error_text(nodes().update_content(kProject, ContextType::kProject, group.id,
                                              content(deepest + 1))),
            refused);
  EXPECT_EQ(error_text(nodes().create({.node_type = std::string(kGroup),
                                       .parent_id = std::nullopt,
                                       .context_id = std::string(kProject),
                                       .context_type = ContextType::kProject,
                                       .position = -1,
                                       .content = content(deepest + 1)})),
            refused);
  // References are added before the write, so the depth has to be checked earlier still. Otherwise
  // the refused content would leave a reference to attachment a behind.
  EXPECT_EQ(reconciler->take_calls(), Calls{});
  EXPECT_EQ(project_file(), before);
}

TEST_F(NodeServiceTest, ANullEntryStopsEveryOperationOnTheContext) {
  domain::Task task;
  task.id = "t1";
  task.title = "Task";
  (void)workspace.repositories->tasks().create(task).value();
  const std::string path = "tasks/t1.json";
  std::string file = workspace.file(path);
  // A null entry is put into the file by hand. Replacing zero characters only inserts the text
  // before the "title" key; if that key were not found, replace would throw std::out_of_range.
  const std::string with_null = file.replace(file.find("\"title\""), 0, "\"nodes\": [null],\n  ");
  testing::write_file(workspace.folder / path, with_null);

  const std::string refusal = "the nodes of task t1 hold a null entry";
  // Reading is refused as well as writing, with the same text, so the null entry is neither
  // skipped nor dropped by a later save.
  EXPECT_EQ(error_text(nodes().tree("t1", ContextType::kTask)), refusal);
  EXPECT_EQ(error_text(nodes().create({.node_type = "urn:hd:node:text",
                                       .parent_id = std::nullopt,
                                       .context_id = "t1",
                                       .context_type = ContextType::kTask,
                                       .position = -1,
                                       .content = std::nullopt})),
            refusal);
  EXPECT_EQ(error_text(nodes().delete_("t1", ContextType::kTask, "x")), refusal);
  EXPECT_EQ(workspace.file(path), with_null);
}

TEST_F(NodeServiceTest, NodesNestedInAStoredNodeAreDroppedOnTheNextWrite) {
  domain::Node outer;
  outer.id = "outer";
  outer.type = "urn:hd:node:text";
  // Copied before outer gets its child, so the nested node has no children of its own.
  domain::Node nested = outer;
  nested.id = "nested";
  outer.children.emplace_back(std::move(nested));
  (void)workspace.repositories->projects()
      .save_nodes(kProject, domain::NodeList{outer}, std::nullopt)
      .value();

  const std::vector<Node> tree = nodes().tree(kProject, ContextType::kProject).value();
  ASSERT_EQ(tree.size(), 1u);
  // The tree is built from parent ids alone. The nested node is not an entry of the list, so it
  // does not appear even though it was handed to the save inside its parent.
  EXPECT_TRUE(tree[0].children.empty());
  // Adding any node rewrites the whole list, and that is what drops the nested one from the file.
  create("urn:hd:node:text");
  EXPECT_EQ(project_file().find("nested"), std::string::npos);
  EXPECT_NE(project_file().find("outer"), std::string::npos);
}

TEST_F(NodeServiceTest, ATaskContextIsWrittenThroughTheWholeTask) {
  domain::Task task;
  task.id = "t1";
  task.title = "Task";
  (void)workspace.repositories->tasks().create(task).value();
  auto made = nodes().create({.node_type = "urn:hd:node:task-block",
                              .parent_id = std::nullopt,
                              .context_id = "t1",
                              .context_type = ContextType::kTask,
                              .position = -1,
                              .content = std::nullopt});
  ASSERT_TRUE(made.has_value()) << error_text(made);
  const domain::Task stored = workspace.repositories->tasks().get_by_id("t1").value();
  // The write replaces the task as a whole, so its other fields must come through unchanged.
  EXPECT_EQ(stored.title, "Task");
  ASSERT_EQ(stored.nodes.size(), 1u);
  EXPECT_EQ(*stored.nodes[0], *made);
}

TEST_F(NodeServiceTest, ContentChangesAddReferencesBeforeTheWriteAndReleaseThemAfterIt) {
  const Node group = create(kGroup, std::nullopt, -1, embedding({"b", "c"}));
  // New content records its embeds as a change of content does.
  EXPECT_EQ(reconciler->take_calls(), (Calls{"add b project p1", "add c project p1"}));
  // Each call notes which content the project file holds at that moment.
  reconciler->note = [&] {
    return project_file().find("\"e\"") == std::string::npos ? "old stored" : "new stored";
  };
  // The content goes from b, c to a, c, e. Only the difference is reported, sorted and without the
  // duplicate a: a and e are added, b is removed, and c is not mentioned. Adding before the write
  // and removing after it means that a failure in between leaves a reference too many, not an
  // embedded attachment without one.
  ASSERT_TRUE(nodes().update_content(kProject, ContextType::kProject, group.id,
                                     embedding({"e", "c", "a", "a"})));
  EXPECT_EQ(reconciler->take_calls(),
            (Calls{"add a project p1 (old stored)", "add e project p1 (old stored)",
                   "remove b project p1 (new stored)"}));

  // No release when the write fails: the stored content still embeds a, c and e.
  fail_project_saves();
  EXPECT_EQ(error_text(nodes().update_content(kProject, ContextType::kProject, group.id,
                                              embedding({"f"}))),
            project_temporary_file() + ": " + file::OsError::from_code(ENOSPC).display());
  // The reference to f was added before the write failed and is not taken back. The note says "new
  // stored" because the file still holds the content with e from the earlier update.
  EXPECT_EQ(reconciler->take_calls(), Calls{"add f project p1 (new stored)"});
}

TEST_F(NodeServiceTest, AnAttachmentStaysReferencedWhileAnotherGroupOfTheContextEmbedsIt) {
  const Node first = create(kGroup, std::nullopt, -1, embedding({"shared"}));
  const Node second =
      create("urn:hd:node:meeting-content-group", std::nullopt, -1, embedding({"shared"}));
  // Adding looks at the changed node alone, so the second group records the attachment again.
  // Releasing looks at the whole context.
  EXPECT_EQ(reconciler->take_calls(), (Calls{"add shared project p1", "add shared project p1"}));
  // Taking the content away drops the embed from the first group, but the second still holds it,
  // so nothing is released.
  ASSERT_TRUE(nodes().update_content(kProject, ContextType::kProject, first.id, std::nullopt));
  EXPECT_EQ(reconciler->take_calls(), Calls{});
  ASSERT_TRUE(
      nodes().update_content(kProject, ContextType::kProject, second.id, embedding({"other"})));
  EXPECT_EQ(reconciler->take_calls(), (Calls{"add other project p1", "remove shared project p1"}));
}

TEST_F(NodeServiceTest, DeletedNodesReleaseWhatTheirContentEmbeddedOnceTheyAreGone) {
  const Node block = create("urn:hd:node:project-block");
  const Node group = create(kGroup, block.id, -1, embedding({"gone", "shared"}));
  create(kGroup, std::nullopt, -1, embedding({"shared"}));
  // Stays in the project and is of a type that records nothing, so its attachment must appear
  // neither among the additions nor among the releases.
  create("urn:hd:node:standup-content-group", std::nullopt, -1, embedding({"never recorded"}));
  (void)reconciler->take_calls();  // what the new content recorded
  reconciler->note = [&] {
    return project_file().find(group.id) == std::string::npos ? "deleted" : "stored";
  };

  // A failed write releases nothing: the stored content still embeds everything.
  fail_project_saves();
  // The same delete is tried twice, first with the disk full. Had it released anything before the
  // write, the log would show it while the nodes were still stored.
  EXPECT_FALSE(nodes().delete_(kProject, ContextType::kProject, block.id));
  EXPECT_EQ(reconciler->take_calls(), Calls{});

  faulty.clear_faults();
  ASSERT_TRUE(nodes().delete_(kProject, ContextType::kProject, block.id));
  // The block itself embeds nothing; "gone" comes from the group below it. "shared" is kept
  // because the group at the root still embeds it.
  EXPECT_EQ(reconciler->take_calls(), Calls{"remove gone project p1 (deleted)"});
}

TEST_F(NodeServiceTest, OnlyTheFourContentGroupTypesAddReferencesWhileEveryNodeReleases) {
  const Node standup_group =
      create("urn:hd:node:standup-content-group", std::nullopt, -1, embedding({"a"}));
  const Node text = create("urn:hd:node:text", std::nullopt, -1, embedding({"a"}));
  // Out of one node while another still embeds it: kept.
  ASSERT_TRUE(
      nodes().update_content(kProject, ContextType::kProject, standup_group.id, embedding({"b"})));
  // Covers both creations and the update: neither type records what it embeds, so b is not added
  // either.
  EXPECT_EQ(reconciler->take_calls(), Calls{});
  // Out of the last node that embedded it: released, whoever recorded it.
  ASSERT_TRUE(nodes().update_content(kProject, ContextType::kProject, text.id, embedding({"c"})));
  // Only a is released. b is still embedded in the standup group, and c is new in a text node,
  // which does not record it.
  EXPECT_EQ(reconciler->take_calls(), Calls{"remove a project p1"});

  // Without a reconciler nothing is reported at all.
  const Services bare(workspace.repositories, workspace.services.file_system(), workspace.clock,
                      workspace.ids);
  // Made through the services with a reconciler, but without embeds, so it logs nothing. The
  // update below would log an addition if its services had one.
  const Node group = create(kGroup);
  ASSERT_TRUE(NodeService(bare).update_content(kProject, ContextType::kProject, group.id,
                                               embedding({"d"})));
  EXPECT_EQ(reconciler->take_calls(), Calls{});
  EXPECT_EQ(positions().size(), 3u);
}

TEST(NodeServiceContexts, EnsureCreatesAMissingPageOrNoteTitledWithItsIdAndLeavesOthersAlone) {
  testing::Workspace workspace;
  workspace.add_project("p1");
  const NodeService nodes(workspace.services);
  ASSERT_TRUE(nodes.ensure_context("page-1", ContextType::kWiki, "p1"));
  const domain::WikiPage page = workspace.repositories->wiki().get_by_id("page-1").value();
  EXPECT_EQ(page.title, "page-1");
  EXPECT_EQ(page.project_id, "p1");
  EXPECT_EQ(page.position, 0);
  EXPECT_EQ(page.created_at, workspace.clock->now());

  ASSERT_TRUE(nodes.ensure_context("note-1", ContextType::kMeeting, "p1"));
  EXPECT_EQ(workspace.repositories->meetings().get_by_id("note-1")->title, "note-1");

  const std::string file = workspace.file("p1/wiki/page-1.json");
  // The clock is moved on so that a rewrite with a new time would show in the file. The different
  // project id must not move the page either.
  workspace.clock->set(testing::at(1'800'000'000));
  ASSERT_TRUE(nodes.ensure_context("page-1", ContextType::kWiki, "other"));
  EXPECT_EQ(workspace.file("p1/wiki/page-1.json"), file);
}

TEST(NodeServiceContexts, TwoThreadsEditingTwoNodesOfOnePageLoseNoEdit) {
  testing::Workspace workspace;
  workspace.add_project("p1");
  const NodeService nodes(workspace.services);
  ASSERT_TRUE(nodes.ensure_context("page-1", ContextType::kWiki, "p1"));
  const auto group = [&] {
    return nodes
        .create({.node_type = "urn:hd:node:wiki-content-group",
                 .parent_id = std::nullopt,
                 .context_id = "page-1",
                 .context_type = ContextType::kWiki,
                 .position = -1,
                 .content = std::nullopt})
        .value();
  };
  const Node first = group();
  const Node second = group();

  // Each thread checks before every edit that its previous edit is still stored: the other
  // thread only ever changes its own node, so any other content means an edit was lost.
  constexpr int kEdits = 40;
  // Runs in both threads. The place is the node's index in the stored list, so each edit also has
  // to keep the two nodes in the order they were created.
  const auto edit = [&](std::size_t place, const std::string& id, const std::string& tag) {
    for (int count = 1; count <= kEdits; ++count) {
      if (count > 1) {
        // The page is kept in a local because the string view taken from it below points into its
        // content.
        const domain::WikiPage page = workspace.repositories->wiki().get_by_id("page-1").value();
        const std::optional<std::string_view> stored =
            page.nodes[place]->content->at("edit").as_string();
        // ASSERT_TRUE returns from this lambda only: it ends the edits of one thread, while the
        // other thread and the test go on.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, tag + std::to_string(count - 1));
      }
      const domain::AttributeMap content{{"edit", GoAny::string(tag + std::to_string(count))}};
      // Each edit loads the page, changes one node and saves all of them. If two edits overlapped,
      // the later save would put back the old content of the other node.
      EXPECT_TRUE(nodes.update_content("page-1", ContextType::kWiki, id, content));
    }
  };
  std::thread one(edit, 0, first.id, "first ");
  std::thread two(edit, 1, second.id, "second ");
  // Both threads use the workspace and the service by reference, so they have to end before the
  // results are read and those objects go away.
  one.join();
  two.join();

  const domain::WikiPage page = workspace.repositories->wiki().get_by_id("page-1").value();
  ASSERT_EQ(page.nodes.size(), 2u);
  EXPECT_EQ(page.nodes[0]->content->at("edit"), GoAny::string("first 40"));
  EXPECT_EQ(page.nodes[1]->content->at("edit"), GoAny::string("second 40"));
  // The lock for the page is dropped once the last edit lets go of it, so no key is left behind.
  EXPECT_EQ(workspace.services.record_keys_in_use(), 0u);
}

}  // namespace
}  // namespace tessel::service
