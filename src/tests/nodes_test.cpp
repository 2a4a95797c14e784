// The content-node commands end to end through the dispatcher, against a real data folder: the
// tree a context's stored list gives, where new nodes go, content that is null or an empty map,
// the contexts that can be ensured, moves and deletions, and many edits of one page at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;

// The JSON literals in the tests below spell "page" and "proj" out, so changing either constant
// means changing those literals with it.
constexpr std::string_view kPage = "page";
constexpr std::string_view kProject = "proj";
// Nodes made before a test calls `set_clock` are expected to carry this time as both `createdAt`
// and `updatedAt`.
constexpr std::string_view kTime = testing::kFixtureStart;

// Returns the ids of `nodes` in order.
std::vector<std::string> ids(const json& nodes) {
  // The order is kept because the callers compare it with the order of siblings. A node without a
  // string id throws and so fails the test.
  std::vector<std::string> found;
  for (const json& node : nodes) found.push_back(node.at("id"));
  return found;
}

// Returns the stored node of `page` whose id is `id`.
json stored_node(const json& page, std::string_view id) {
  for (const json& node : page.at("nodes")) {
    if (node.at("id") == id) return node;
  }
  // The failure recorded here does not stop the test. The null returned after it makes a caller's
  // `.at(...)` throw, so the test ends there instead of comparing made-up values.
  ADD_FAILURE() << "no stored node " << id;
  return nullptr;
}

// Gives each test a project to work in, but no page: a test first calls `ensure_page` or writes
// the page file itself. Commands go through the dispatcher, while `stored_page` reads the file
// directly, so a test can check both the answer and what was saved.
class NodeCommands : public testing::ContentCommands {
 protected:
  NodeCommands() { make_project(std::string(kProject)); }
  std::string page_file() const {
    return data(std::string(kProject) + "/wiki/" + std::string(kPage) + ".json");
  }
  // The file is read and parsed anew on each call, so a value kept from an earlier call does not
  // show later commands.
  json stored_page() const { return json::parse(read_file(page_file())); }

  void ensure_page() {
    // `ASSERT_EQ` needs a function returning void, and on failure it leaves only this helper; the
    // calling test still goes on.
    ASSERT_EQ(call("ensure_node_context",
                   R"({"contextId": "page", "contextType": "wiki", "projectId": "proj"})"),
              resolved("null"));
  }

  // Creates a node in the page and returns its id.
  std::string create(std::string_view type, std::string_view parent = "",
                     std::int64_t position = -1) {
    // An empty parent asks for a root, and the default position of -1 asks for the place after the
    // last sibling.
    const json made = call_value("create_node", {{"req",
                                                  {{"type", type},
                                                   {"parentId", parent},
                                                   {"contextId", kPage},
                                                   {"contextType", "wiki"},
                                                   {"position", position}}}});
    // Without an object that has an id the result is "", which as a parent would mean a root, so
    // tests that go on to use the id depend on the creation having worked.
    return made.is_object() ? made.value("id", "") : "";
  }

  json tree() {
    return call_value("get_node_tree", {{"contextId", kPage}, {"contextType", "wiki"}});
  }
};

TEST_F(NodeCommands, TreeOrdersSiblingsByPositionAndLeavesOrphansOut) {
  const std::string node_times = R"("createdAt": "2024-05-01T10:00:00Z", )"
                                 R"("updatedAt": "2024-05-01T10:00:00Z")";
  const auto node = [&](std::string_view id, std::string_view parent, int position) {
    // `parentId` is left out for a root rather than written as an empty string, the same form the
    // commands store.
    std::string text = R"({"id": ")" + std::string(id) + R"(", "type": "urn:hd:node:text", )";
    if (!parent.empty()) text += R"("parentId": ")" + std::string(parent) + R"(", )";
    return text + R"("contextId": "page", "contextType": "wiki", "content": null, "position": )" +
           std::to_string(position) + ", " + node_times + "}";
  };
  // Written by hand because `create_node` refuses a missing parent. Nodes a and c tie at position
  // 2, d names a parent that is not there, e hangs below d, and g is listed after f although its
  // position is lower.
  testing::write_file(page_file(), R"({"id": "page", "projectId": "proj", "title": "Page", )"
                                   R"("position": 0, )" +
                                       node_times + R"(, "nodes": [)" + node("a", "", 2) + ", " +
                                       node("b", "", 0) + ", " + node("c", "", 2) + ", " +
                                       node("d", "gone", 0) + ", " + node("e", "d", 0) + ", " +
                                       node("f", "b", 1) + ", " + node("g", "b", 0) + "]}");

  const json roots = tree();
  // Position 0 puts b first, and the tie at 2 keeps the stored order, a before c. Neither d nor e
  // is raised to a root: d's parent is missing, and e can be reached only through d.
  EXPECT_EQ(ids(roots), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(ids(roots.at(0).at("children")), (std::vector<std::string>{"g", "f"}));
  // Comparing the whole object also shows that a root without children has neither a `children`
  // nor a `parentId` key.
  EXPECT_EQ(roots.at(1), json::parse(R"({"id": "a", "type": "urn:hd:node:text", "contextId": "page",
                                        "contextType": "wiki", "content": null, "position": 2,
                                        "createdAt": "2024-05-01T10:00:00Z",
                                        "updatedAt": "2024-05-01T10:00:00Z"})"));

  // A context whose record does not exist has no nodes; a stored null entry is refused.
  EXPECT_EQ(call("get_node_tree", R"({"contextId": "nobody", "contextType": "meeting"})"),
            resolved("[]"));
  testing::write_file(page_file(), R"({"id": "page", "projectId": "proj", "nodes": [null]})");
  EXPECT_EQ(call("get_node_tree", R"({"contextId": "page", "contextType": "wiki"})"),
            rejected("the nodes of wiki page hold a null entry"));
  // Context words are matched by exact case, and an empty word is refused with the same message,
  // which then ends after the colon and space.
  for (const char* word : {"Wiki", ""}) {
    EXPECT_EQ(call("get_node_tree", json{{"contextId", kPage}, {"contextType", word}}.dump()),
              rejected(std::string("unknown context type: ") + word));
  }
}

TEST_F(NodeCommands, CreatePlacesRootsAfterTheLastOneAndTakesTheDefaultContent) {
  ensure_page();
  // The answer is compared as text, so the order of the keys counts too. This is the test's first
  // creation, hence `sequential_id(1)`, and with no root before it -1 becomes position 0.
  EXPECT_EQ(call("create_node", R"({"req": {"type": "urn:hd:node:wiki-block", "parentId": "",
                 "contextId": "page", "contextType": "wiki", "position": -1}})"),
            resolved(R"({"id":")" + sequential_id(1) +
                     R"(","type":"urn:hd:node:wiki-block","contextId":"page","contextType":"wiki",)"
                     R"("content":{},"position":0,"createdAt":")" +
                     std::string(kTime) + R"(","updatedAt":")" + std::string(kTime) + R"("})"));
  // The block above holds position 0, so this root gets 1. Its default content comes from its own
  // type: a map with an empty body, not the bare map of the wiki block.
  const std::string text = create("urn:hd:node:text");
  EXPECT_EQ(stored_node(stored_page(), text).at("position"), 1);
  EXPECT_EQ(stored_node(stored_page(), text).at("content"), (json{{"body", ""}}));

  // The array form, with content given as an empty map.
  const json empty = call_value(
      "create_node", {{"req", {"urn:hd:node:text", text, "page", "wiki", json::object(), 0}}});
  // An empty map that was given is kept. Only content left out is replaced by the type's default,
  // which here would be a map with an empty body.
  EXPECT_EQ(empty.at("content"), json::object());
  EXPECT_EQ(empty.at("parentId"), text);
  // A position of 0 or more is taken as it is and moves no sibling.
  const std::string second = create("urn:hd:node:text", text, 1);
  // This shares position 0 with the first child, and `second` stays at 1. The tie is settled by
  // stored order, which gives the first child, `third`, then `second`.
  const std::string third = create("urn:hd:node:text", text, 0);
  EXPECT_EQ(ids(tree().at(1).at("children")),
            (std::vector<std::string>{empty.at("id"), third, second}));
}

TEST_F(NodeCommands, CreateRefusesWithTheFirstRuleBroken) {
  ensure_page();
  const std::string item = create("urn:hd:node:checklist");
  // Taken after the checklist is stored, so the comparison further down covers just the refused
  // requests.
  const std::string before = read_file(page_file());
  const auto request = [](std::string_view type, std::string_view parent,
                          std::string_view context_type = "wiki") {
    return json{{"req",
                 {{"type", type},
                  {"parentId", parent},
                  {"contextId", kPage},
                  {"contextType", context_type},
                  {"position", -1}}}}
        .dump();
  };
  EXPECT_EQ(call("create_node", request("urn:hd:node:text", "", "Wiki")),
            rejected("unknown context type: Wiki"));
  // This request breaks two rules, an unknown type and a missing parent. The type is reported, so
  // it is checked before the parent is looked up.
  EXPECT_EQ(call("create_node", request("urn:hd:node:nope", "missing")),
            rejected("unknown node type: urn:hd:node:nope"));
  EXPECT_EQ(call("create_node", request("urn:hd:node:meeting-block", "")),
            rejected("node type urn:hd:node:meeting-block is not allowed as root in context wiki"));
  EXPECT_EQ(call("create_node", request("urn:hd:node:text", "missing")),
            rejected("parent node not found: missing"));
  EXPECT_EQ(call("create_node", request("urn:hd:node:text", item)),
            rejected("node type urn:hd:node:text is not allowed as child of "
                     "urn:hd:node:checklist"));
  // In the array form the fifth place is the content, where null is accepted. The sixth, the
  // position, is absent, so the complaint is about the length and not about the null.
  EXPECT_EQ(call("create_node", R"({"req": ["urn:hd:node:text", "", "page", "wiki", null]})"),
            rejected("invalid args `req` for command `create_node`: invalid length 5, expected "
                     "struct CreateNodeRequestDto with 6 elements"));
  EXPECT_EQ(read_file(page_file()), before);

  // The list of a context that does not exist cannot be written.
  EXPECT_EQ(call("create_node", json{{"req",
                                      {{"type", "urn:hd:node:text"},
                                       {"parentId", ""},
                                       {"contextId", "nobody"},
                                       {"contextType", "meeting"},
                                       {"position", -1}}}}
                                    .dump()),
            rejected("not found"));
}

TEST_F(NodeCommands, CreateAfterMakesRoomBehindItsSibling) {
  ensure_page();
  // The gap between 4 and 9 is deliberate: it shows whether siblings further back move even when
  // there is already room for them.
  const std::string at3 = create("urn:hd:node:text", "", 3);
  const std::string at4 = create("urn:hd:node:text", "", 4);
  const std::string at9 = create("urn:hd:node:text", "", 9);
  const json made = call_value("create_node_after", {{"contextId", kPage},
                                                     {"contextType", "wiki"},
                                                     {"afterId", at3},
                                                     {"nodeType", "urn:hd:node:heading"}});
  // The new node takes its sibling's position plus one, 3 + 1 = 4. Each later sibling then moves
  // up by one, 4 to 5 and 9 to 10, so the gap stays as wide as before.
  EXPECT_EQ(made.at("position"), 4);
  EXPECT_EQ(made.at("content"), (json{{"level", 2}, {"text", ""}}));
  EXPECT_FALSE(made.contains("parentId"));
  const json page = stored_page();
  EXPECT_EQ(stored_node(page, at4).at("position"), 5);
  EXPECT_EQ(stored_node(page, at9).at("position"), 10);
  EXPECT_EQ(stored_node(page, at9).at("updatedAt"), kTime);

  // Below a parent, the parent's accepted types are not consulted.
  const json child = call_value("create_node_after", {{"contextId", kPage},
                                                      {"contextType", "wiki"},
                                                      {"afterId", create("urn:hd:node:text", at3)},
                                                      {"nodeType", "urn:hd:node:rtt:paragraph"}});
  // The new node becomes a sibling of the anchor and so takes over the anchor's parent, `at3`,
  // rather than going below the anchor itself.
  EXPECT_EQ(child.at("parentId"), at3);

  const auto after = [&](std::string_view anchor, std::string_view type) {
    return call(
        "create_node_after",
        json{{"contextId", kPage}, {"contextType", "wiki"}, {"afterId", anchor}, {"nodeType", type}}
            .dump());
  };
  EXPECT_EQ(after("missing", "urn:hd:node:text"), rejected("node not found: missing"));
  EXPECT_EQ(after(at3, "urn:hd:node:nope"), rejected("unknown node type: urn:hd:node:nope"));
  // `at3` is a root, so the new node would be one too, and the context's rule for roots does
  // apply, unlike the parent's list of accepted types.
  EXPECT_EQ(after(at3, "urn:hd:node:task-block"),
            rejected("node type urn:hd:node:task-block is not allowed as root in context wiki"));
}

TEST_F(NodeCommands, ContentIsNullWhenLeftOutOrNullAndAnEmptyMapWhenEmpty) {
  ensure_page();
  const std::string node = create("urn:hd:node:text");
  // Moved after the creation, so that the times checked below can only come from the edits.
  set_clock("2024-05-02T08:30:00Z");
  const auto update = [&](std::string_view content) {
    // An empty `content` leaves the argument out altogether, while the text "null" sends an
    // explicit null; the cases need both forms.
    std::string arguments = R"({"contextId": "page", "contextType": "wiki", "id": ")" + node + "\"";
    if (!content.empty()) arguments += R"(, "content": )" + std::string(content);
    return call("update_node_content", arguments + "}");
  };
  // The order matters. The filled map comes before the left-out argument, so that case must clear
  // real content and not merely find null already there. The empty map is last because the tree
  // check after the loop expects it.
  const std::vector<std::pair<std::string_view, json>> cases = {
      {"null", nullptr},
      {R"({"body": "Hello", "n": 2})", json{{"body", "Hello"}, {"n", 2}}},
      {"", nullptr},
      {"{}", json::object()},
  };
  for (const auto& [content, stored] : cases) {
    EXPECT_EQ(update(content), resolved("null")) << content;
    EXPECT_EQ(stored_node(stored_page(), node).at("content"), stored) << content;
  }
  EXPECT_EQ(stored_node(stored_page(), node).at("updatedAt"), "2024-05-02T08:30:00Z");
  // An edit stamps the page as well as the node.
  EXPECT_EQ(stored_page().at("updatedAt"), "2024-05-02T08:30:00Z");
  EXPECT_EQ(tree().at(0).at("content"), json::object());

  // An array is refused while the arguments are read. The next call passes that stage, since
  // content may be left out, and fails only because the node does not exist.
  EXPECT_EQ(update("[]"), rejected("invalid args `content` for command `update_node_content`: "
                                   "invalid type: sequence, expected a map"));
  EXPECT_EQ(call("update_node_content",
                 R"({"contextId": "page", "contextType": "wiki", "id": "missing"})"),
            rejected("not found"));
}

TEST_F(NodeCommands, OnlyWikiPagesAndMeetingNotesCanBeEnsured) {
  ensure_page();
  const std::string page = read_file(page_file());
  // The command is given no title, so the id serves as one.
  EXPECT_EQ(json::parse(page).at("title"), kPage);
  EXPECT_EQ(call("ensure_node_context",
                 R"({"contextId": "page", "contextType": "wiki", "projectId": "other"})"),
            resolved("null"));
  // Ensuring a page that exists succeeds but leaves its file byte for byte the same, even when
  // another project is named.
  EXPECT_EQ(read_file(page_file()), page);

  EXPECT_EQ(call("ensure_node_context",
                 R"({"contextId": "note", "contextType": "meeting", "projectId": "proj"})"),
            resolved("null"));
  const json note = json::parse(read_file(data("proj/meetings/note.json")));
  EXPECT_EQ(note.at("title"), "note");
  // A new meeting note has no date of its own yet and is stored with the first day of year 1.
  EXPECT_EQ(note.at("date"), "0001-01-01T00:00:00Z");

  for (const char* word : {"task", "project", "topic", "standup", "Meeting", ""}) {
    EXPECT_EQ(call("ensure_node_context",
                   json{{"contextId", "x"}, {"contextType", word}, {"projectId", "proj"}}.dump()),
              rejected(std::string("unknown context type: ") + word));
  }
  EXPECT_FALSE(std::filesystem::exists(data("proj/wiki/x.json")));

  // Ids become file and folder names only when they are one plain path element.
  EXPECT_EQ(call("ensure_node_context",
                 R"({"contextId": "../escape", "contextType": "wiki", "projectId": "proj"})"),
            rejected(R"(invalid id "../escape")"));
  // The project id is held to the same rule as the context id, and a leading dot is enough to be
  // refused, even without a path separator.
  EXPECT_EQ(call("ensure_node_context",
                 R"({"contextId": "fine", "contextType": "meeting", "projectId": ".hidden"})"),
            rejected(R"(invalid id ".hidden")"));
  EXPECT_FALSE(std::filesystem::exists(data("escape.json")));
}

TEST_F(NodeCommands, MoveRefusesAMissingParentAndAParentInsideTheMovedSubtree) {
  ensure_page();
  // Builds a chain three deep, plus a checklist as a second root, which later serves as a parent
  // that does not accept text nodes.
  const std::string top = create("urn:hd:node:text");
  const std::string child = create("urn:hd:node:text", top);
  const std::string grandchild = create("urn:hd:node:text", child);
  const std::string item = create("urn:hd:node:checklist");
  const auto move = [&](std::string_view id, std::string_view parent, std::int32_t position) {
    return call("move_node", json{{"contextId", kPage},
                                  {"contextType", "wiki"},
                                  {"id", id},
                                  {"newParentId", parent},
                                  {"position", position}}
                                 .dump());
  };

  const std::string before = read_file(page_file());
  EXPECT_EQ(move(child, "gone", 0), rejected("parent node not found: gone"));
  // The node itself, its child and its grandchild are each tried as the new parent, so a check of
  // the direct parent alone would not pass. Such a move would cut the subtree off from the roots
  // in a loop.
  for (const std::string& inside : {top, child, grandchild}) {
    EXPECT_EQ(move(top, inside, 0),
              rejected("cannot move node " + top + " under itself or one of its descendants"));
  }
  // An empty parent means a root, so there is no parent to look up and the refusal is about the
  // moved node.
  EXPECT_EQ(move("missing", "", 0), rejected("not found"));
  // The fraction is refused while the arguments are read, so it does not matter that no node "x"
  // exists.
  EXPECT_EQ(call("move_node", R"({"contextId": "page", "contextType": "wiki", "id": "x",
                 "newParentId": "", "position": 2.5})"),
            rejected("invalid args `position` for command `move_node`: invalid type: floating "
                     "point `2.5`, expected i32"));
  EXPECT_EQ(read_file(page_file()), before);

  // The parent's accepted types are not applied, and any position is taken.
  set_clock("2024-05-03T00:00:00Z");
  // `create_node` refuses a text node below a checklist, but a move allows it. The -5 is stored as
  // it is, not read as a request for the last place the way -1 is on creation.
  EXPECT_EQ(move(grandchild, item, -5), resolved("null"));
  json moved = stored_node(stored_page(), grandchild);
  EXPECT_EQ(moved.at("parentId"), item);
  EXPECT_EQ(moved.at("position"), -5);
  EXPECT_EQ(moved.at("updatedAt"), "2024-05-03T00:00:00Z");
  EXPECT_EQ(move(grandchild, "", 7), resolved("null"));
  moved = stored_node(stored_page(), grandchild);
  // Moving to the root removes the key instead of storing an empty parent.
  EXPECT_FALSE(moved.contains("parentId"));
  EXPECT_EQ(moved.at("position"), 7);
}

TEST_F(NodeCommands, DeleteRemovesTheSubtreeAndAnUnknownIdNothing) {
  ensure_page();
  const std::string top = create("urn:hd:node:text");
  const std::string child = create("urn:hd:node:text", top);
  // The id is not needed. This third level is there to show that deletion goes further than direct
  // children.
  create("urn:hd:node:text", child);
  const std::string other = create("urn:hd:node:text");
  const auto remove = [&](std::string_view id) {
    return call("delete_node",
                json{{"contextId", kPage}, {"contextType", "wiki"}, {"id", id}}.dump());
  };
  // Deleting an unknown id resolves like any other deletion, whereas an edit or a move of one is
  // refused; the count of four shows nothing was removed.
  EXPECT_EQ(remove("missing"), resolved("null"));
  EXPECT_EQ(stored_page().at("nodes").size(), 4u);
  EXPECT_EQ(remove(top), resolved("null"));
  EXPECT_EQ(ids(stored_page().at("nodes")), (std::vector<std::string>{other}));
}

TEST_F(NodeCommands, DefinitionsAreTheWholeTableEveryTime) {
  const testing::Answer first = call("get_node_definitions", "{}");
  const json table = testing::answer_json(first);
  // Fatal, because the checks below index into the table. Adding or removing a type means changing
  // this count, and the index 10 too if the change comes before that entry.
  ASSERT_EQ(table.size(), 37u);
  // Cuts the text after the first brace that is followed by a comma. The empty default content
  // ends in a brace followed by another brace, so the cut falls at the end of the first entry.
  // Comparing text also fixes the order of its keys.
  EXPECT_EQ(first.text.substr(0, first.text.find("},") + 1),
            R"([{"type":"urn:hd:node:wiki-block","label":"Wiki Block","icon":"layout",)"
            R"("contextTypes":["wiki"],"allowedChildren":["urn:hd:node:wiki-content-group"],)"
            R"("defaultContent":{}})");
  EXPECT_EQ(table.at(10).at("type"), "urn:hd:node:text");
  // A type without a list of contexts is sent with an explicit null, not with the key left out or
  // an empty list.
  EXPECT_EQ(table.at(10).at("contextTypes"), nullptr);
  // An argument the command does not know is ignored, and the second answer equals the first in
  // full.
  EXPECT_EQ(call("get_node_definitions", R"({"state": 1})"), first);
}

// Quick edits of several blocks of one page at once, as while a person types: none is lost. (The
// slow suite runs many more.)
TEST_F(NodeCommands, ConcurrentEditsOfOnePageKeepEveryNodesLastContent) {
  // Eight writers with ten edits each make 80 edits, against 1600 in the slow suite.
  expect_concurrent_edits_kept(8, 10);
}

}  // namespace
}  // namespace tessel
