// find_deadline_references end to end through the dispatcher: which wiki pages, meeting notes and
// topics mention a deadline in their content nodes, in what order, and when the search fails.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/workspace_commands.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel {
namespace {

using testing::nth_id;
using testing::rejected;
using testing::resolved;

// No deadline record with this id is created in these tests: the search goes by the id inside the
// mentions and does not need the deadline to exist.
constexpr std::string_view kDeadline = "dl-1";

// A content node whose rich text is `rich_text` (a JSON array), with `children` (a JSON array of
// nodes) below it.
std::string node(std::string_view id, std::string_view rich_text,
                 std::string_view children = "[]") {
  // The arguments are spliced in without escaping, so the id must need no escapes and the other
  // two must already be valid JSON arrays.
  return R"({"id": ")" + std::string(id) +
         R"(", "type": "urn:hd:node:text", "contextId": "c", "contextType": "wiki", )"
         R"("content": {"nodes": )" +
         std::string(rich_text) +
         R"(}, "position": 0, "createdAt": "2024-05-01T10:00:00Z", )"
         R"("updatedAt": "2024-05-01T10:00:00Z", "children": )" +
         std::string(children) + "}";
}

// The id sits under "attrs", beside the type and not at the top of the object; the near misses in
// the first test vary exactly these parts.
std::string mention(std::string_view id) {
  return R"({"type": "urn:hd:node:rtt:deadline-mention", "attrs": {"id": ")" + std::string(id) +
         R"(", "name": "Ship"}})";
}

// A paragraph holding `inline_objects`.
std::string paragraph(const std::string& inline_objects) {
  // The result is a complete rich text array with one paragraph, ready for node(); several inline
  // objects must come joined by commas.
  return R"([{"type": "urn:hd:node:rtt:paragraph", "children": [)" + inline_objects + "]}]";
}

// Takes the entries without their brackets. Text that does not parse is recorded as a test failure
// and gives an empty list, so the test runs on. A bare null is accepted as an entry, which the
// test of null entries relies on.
domain::NodeList nodes(const std::string& entries) {
  auto list = gocompat::json::from_slice<domain::NodeList>("[" + entries + "]");
  EXPECT_TRUE(list.has_value()) << entries;
  return list.value_or(domain::NodeList());
}

// The helpers put records straight into the stores, so a test chooses ids, titles and dates itself
// and can store nodes in the exact shape it needs. Their ASSERT leaves only the helper, not the
// test that called it.
class DeadlineReferences : public testing::WorkspaceCommands {
 protected:
  // Cuts the new project's id out of the answer by position: the answer opens with {"id":" which
  // is 7 characters, and the id after it is 36 characters long. It stops working if "id" is no
  // longer the first key.
  std::string project(std::string_view name) {
    const std::string answer = ok("create_project", R"({"name": ")" + std::string(name) + "\"}");
    return answer.substr(7, 36);
  }

  void wiki(const std::string& project_id, std::string id, std::string title, std::string entries,
            std::int64_t position = 0) {
    domain::WikiPage page;
    page.id = std::move(id);
    page.project_id = project_id;
    page.title = std::move(title);
    page.position = position;
    page.nodes = nodes(entries);
    ASSERT_TRUE(state_->stores()->wiki().create(std::move(page)).has_value());
  }

  void meeting(const std::string& project_id, std::string id, std::string title,
               std::string_view date, std::string entries) {
    domain::MeetingNote note;
    note.id = std::move(id);
    note.project_id = project_id;
    note.title = std::move(title);
    note.date = time::GoTime::parse_rfc3339(date).value();
    note.nodes = nodes(entries);
    ASSERT_TRUE(state_->stores()->meetings().create(std::move(note)).has_value());
  }

  void topic(const std::string& project_id, std::string id, std::string name, std::string entries) {
    domain::Topic topic;
    topic.id = std::move(id);
    topic.project_id = project_id;
    topic.name = std::move(name);
    topic.nodes = nodes(entries);
    ASSERT_TRUE(state_->stores()->topics().create(std::move(topic)).has_value());
  }

  testing::Answer find(std::string_view id = kDeadline) {
    return call("find_deadline_references", R"({"id": ")" + std::string(id) + "\"}");
  }
};

// The expected order is by project first, then by kind: w1, m-new, m-old and t1 of the first
// project come before w2 of the second, although w2 is a wiki page.
TEST_F(DeadlineReferences, EachRecordOnceInProjectAndKindOrder) {
  // Without any project the search answers an empty list and does not fail.
  EXPECT_EQ(find(), resolved("[]"));
  const std::string first = project("First");
  // The later clock gives the two projects different creation times, so their order does not rest
  // on a tie.
  set_clock("2024-05-02T10:00:00Z");
  const std::string second = project("Second");

  // Created in the reverse of the answer's order: topics, then meetings, then wiki pages.
  topic(first, "t1", "Scope",
        node("outer", "[]", "[" + node("inner", paragraph(mention(kDeadline))) + "]"));
  // The older meeting is stored first but expected last, because meetings run from the newest date
  // to the oldest.
  meeting(first, "m-old", "Kick-off", "2024-01-01T09:00:00Z",
          node("n", paragraph(mention(kDeadline))));
  meeting(first, "m-new", "Review", "2024-03-01T09:00:00Z",
          node("n", paragraph(mention(kDeadline))));
  // Two nodes of this page mention the deadline, yet the page must be listed once.
  wiki(first, "w1", "Plan",
       node("a", paragraph(mention(kDeadline))) + "," + node("b", paragraph(mention(kDeadline))));
  // A mention deep inside a list item.
  wiki(second, "w2", "Notes",
       node("n", R"([{"type": "urn:hd:node:rtt:list", "children": [{"type": )"
                 R"("urn:hd:node:rtt:list-item", "children": )" +
                     paragraph(mention(kDeadline)) + "}]}]"));
  // Not mentions: another case, no attributes, an id that is no text, a mention under "attrs".
  wiki(first, "w3", "Near misses",
       node("n", paragraph(mention("DL-1") + R"(, {"type": "urn:hd:node:rtt:deadline-mention"})" +
                           R"(, {"type": "urn:hd:node:rtt:deadline-mention", "attrs": {"id": 1}})" +
                           R"(, {"type": "x", "attrs": {"inner": )" + mention(kDeadline) + "}}")),
       1);

  // Page w3 must be absent, since none of its near misses counts, and t1 must be present although
  // its mention is in a child node.
  EXPECT_EQ(
      find(),
      resolved(R"([{"resourceType":"wiki","resourceId":"w1","resourceTitle":"Plan"},)"
               R"({"resourceType":"meeting","resourceId":"m-new","resourceTitle":"Review"},)"
               R"({"resourceType":"meeting","resourceId":"m-old","resourceTitle":"Kick-off"},)"
               R"({"resourceType":"topic","resourceId":"t1","resourceTitle":"Scope"},)"
               R"({"resourceType":"wiki","resourceId":"w2","resourceTitle":"Notes"}])"));
  EXPECT_EQ(find("other"), resolved("[]"));

  // Deleting a deadline leaves the mentions in place.
  const std::string deadline = nlohmann::json::parse(
      ok("create_deadline", R"({"projectId": ")" + second +
                                R"(", "name": "Ship", "dateIso": "2025-01-01",)"
                                R"( "description": ""})"))["id"];
  // This part needs a real deadline, because delete_deadline refuses an id it cannot find. The
  // mention is then still found by an id that no longer has a record.
  wiki(second, "w4", "Later", node("n", paragraph(mention(deadline))));
  ASSERT_EQ(call("delete_deadline", R"({"id": ")" + deadline + "\"}"), resolved("null"));
  EXPECT_EQ(find(deadline),
            resolved(R"([{"resourceType":"wiki","resourceId":"w4","resourceTitle":"Later"}])"));
}

TEST_F(DeadlineReferences, ANullEntryFailsTheSearchUnlessAMentionComesFirst) {
  const std::string first = project("First");
  // The null comes after the mention, and the meeting is listed all the same: the search of a
  // record ends at its first mention and does not reach what follows.
  meeting(first, "m1", "Mention first", "2024-03-01T09:00:00Z",
          node("n", paragraph(mention(kDeadline))) + ", null");
  EXPECT_EQ(find(), resolved(R"([{"resourceType":"meeting","resourceId":"m1",)"
                             R"("resourceTitle":"Mention first"}])"));
  // Here the null is a child of the first node and the mention is in the second node. Children are
  // searched before the next sibling, so the null is met first.
  meeting(first, "m2", "Null first", "2024-02-01T09:00:00Z",
          node("n", "[]", "[null]") + "," + node("m", paragraph(mention(kDeadline))));
  // The match in m1 is not answered as a partial result: one null entry that is reached fails the
  // whole search, and the text names the record that holds it.
  EXPECT_EQ(find(), rejected("the nodes of meeting m2 hold a null entry"));
}

TEST_F(DeadlineReferences, UnreadableFilesHideTheirKindOrFailTheSearch) {
  const std::string first = project("First");
  wiki(first, "w1", "Plan", node("a", paragraph(mention(kDeadline))));
  topic(first, "t1", "Scope", node("a", paragraph(mention(kDeadline))));
  // One unreadable page hides all wiki pages of the project, so w1 drops out although its own file
  // is intact, while the topic is still found.
  write_data(first + "/wiki/broken.json", "{not json");
  EXPECT_EQ(find(),
            resolved(R"([{"resourceType":"topic","resourceId":"t1","resourceTitle":"Scope"}])"));

  // A project record that cannot be read is not passed over like a wiki page: it fails the search.
  write_data(first + "/project.json", "{not json");
  const testing::Answer answer = find();
  EXPECT_FALSE(answer.resolved);
  // Only the path at the start is compared, which leaves the parser's own wording free to change.
  EXPECT_TRUE(answer.text.starts_with(data(first + "/project.json") + ": ")) << answer.text;
}

}  // namespace
}  // namespace tessel
