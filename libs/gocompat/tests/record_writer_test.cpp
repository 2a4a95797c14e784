// The record writer: declaration order, the four writing rules, and a read followed by a write
// giving back the stored file byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "record_test_types.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::gocompat::json {
namespace {

using test_records::Item;
using test_records::Node;
using test_records::Project;
using test_records::Task;
using test_records::Topic;
using test_records::Word;

// Gives the error's text in place of the output when the write fails, so a table of cases can hold
// good and failing values and compare both with one EXPECT_EQ.
template <typename T>
std::string compact(const T& value) {
  auto text = to_vec_compact(value);
  return text ? *text : text.error().display();
}

// The closing brace is the last byte: no newline follows it.
TEST(RecordWriter, WritesMembersInDeclarationOrderWithTwoSpaceIndent) {
  auto text = to_vec_indent(Item{"x", "a", false});
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "{\n  \"id\": \"x\",\n  \"text\": \"a\",\n  \"done\": false\n}");
}

TEST(RecordWriter, LeavesOutAbsentAndEmptyMembersByTheirRules) {
  // A default Task shows which members carry no rule: id, priority, title, position and createdAt
  // are written even when empty or zero, and the other seven are left out.
  EXPECT_EQ(compact(Task{}), R"({"id":"","priority":"","title":"","position":0,)"
                             R"("createdAt":"0001-01-01T00:00:00Z"})");

  Task task;
  task.deadline_id = "";  // present and empty: written
  task.priority = Word("someday");
  task.depends_on = {"a"};
  task.checklist = {Item{"c", "t", true}};
  task.started_at = time::GoTime{};
  // Added as b, then B, but expected as B, then b, since keys are ordered by byte and 'B' (0x42)
  // comes before 'b' (0x62).
  task.attributes["b"] = GoAny::number(1.5);
  task.attributes["B"] = GoAny::null();
  Node node;
  node.id = "n";
  // The element without a value has to come out as null, not be skipped, or the later nodes would
  // move up. The default node after it shows content as null while parentId and children are left
  // out.
  task.nodes = {std::nullopt, node};
  EXPECT_EQ(compact(task),
            R"({"id":"","deadlineId":"","priority":"someday","dependsOn":["a"],"title":"",)"
            R"("position":0,"checklist":[{"id":"c","text":"t","done":true}],)"
            R"("startedAt":"0001-01-01T00:00:00Z","attributes":{"B":null,"b":1.5},)"
            R"("nodes":[null,{"id":"n","type":"","content":null,"position":0,)"
            R"("createdAt":"0001-01-01T00:00:00Z"}],"createdAt":"0001-01-01T00:00:00Z"})");
}

TEST(RecordWriter, NullWhenAbsentAndEmptyWhenPresent) {
  EXPECT_EQ(compact(Project{}), R"({"id":"","sections":null,"attributes":null})");
  Project project{
      .id = "p", .image = "data:", .sections = std::vector<Word>{}, .attributes = GoAny::Object{}};
  EXPECT_EQ(compact(project), R"({"id":"p","imageDataUrl":"data:","sections":[],"attributes":{}})");
  // The repeated word must appear twice: sections is a plain list, and neither order nor
  // duplicates are changed.
  project.sections = std::vector<Word>{Word("wiki"), Word("wiki"), Word("chat")};
  EXPECT_EQ(compact(project),
            R"({"id":"p","imageDataUrl":"data:","sections":["wiki","wiki","chat"],)"
            R"("attributes":{}})");
}

TEST(RecordWriter, RawJsonIsCompactedOrLeftOutWhenAbsentOrEmpty) {
  struct Case {
    std::optional<std::string> raw;
    std::string expected;
  };
  for (const Case& c : {
           Case{std::nullopt, R"({"id":"t"})"},
           Case{"", R"({"id":"t"})"},
           Case{"null", R"({"id":"t","descriptionNodes":null})"},
           Case{R"({ "a" : [ 1 , 2 ] })", R"({"id":"t","descriptionNodes":{"a":[1,2]}})"},
           Case{R"({"t":"<b>"})", R"({"id":"t","descriptionNodes":{"t":"\u003cb\u003e"}})"},
           Case{"[1,",
                "unsupported value: RawMessage is not JSON (invalid JSON at byte 3: "
                "expected a value)"},
       }) {
    Topic topic;
    topic.id = "t";
    // Without raw text the member keeps its default RawJson, so the first case covers a value that
    // was not set and the second one set to empty text.
    if (c.raw) topic.description_nodes = RawJson(*c.raw);
    EXPECT_EQ(compact(topic), c.expected) << c.raw.value_or("absent");
  }
}

TEST(RecordWriter, FirstFailingMemberEndsTheWrite) {
  Task task;
  task.position = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(to_vec_indent(task).error().display(), "unsupported value: NaN");
  task.position = -INFINITY;
  EXPECT_EQ(to_vec_indent(task).error().display(), "unsupported value: -inf");
  // Position comes before createdAt in json_fields, so it must be finite again here, or its error
  // would end the write before the time is reached.
  task.position = 0;
  // One second after 9999-12-31T23:59:59Z. Building the time succeeds; it is writing it that
  // fails, because the year needs five digits.
  task.created_at = *time::GoTime::from_unix(253402300800, 0, 0);  // year 10000
  EXPECT_EQ(to_vec_indent(task).error().display(), "time: year outside of range [0,9999]");
}

TEST(RecordWriter, ReadThenWriteGivesTheStoredFileBack) {
  // The comparison is byte for byte, so this text must already be in the writer's own form: keys
  // in json_fields order, attributes sorted by byte, < and > escaped, two-space indent and no
  // final newline. The values are picked to be easy to lose: an empty deadlineId, a +02:00 offset
  // with a short fraction, a single nanosecond, 1e+21, a null node and an empty content.
  const std::string stored = R"({
  "id": "t1",
  "deadlineId": "",
  "priority": "high",
  "dependsOn": [
    "a",
    "b"
  ],
  "title": "Write \"it\" \u003cnow\u003e",
  "position": 1024.5,
  "checklist": [
    {
      "id": "c1",
      "text": "x",
      "done": true
    }
  ],
  "startedAt": "2024-05-01T10:00:00.12+02:00",
  "attributes": {
    "B": [],
    "a": {
      "x": 1e+21
    }
  },
  "nodes": [
    null,
    {
      "id": "n1",
      "type": "urn:hd:node:text",
      "parentId": "p",
      "content": {},
      "position": -3,
      "createdAt": "2024-05-06T07:08:09Z"
    }
  ],
  "createdAt": "2024-05-06T07:08:09.000000001Z"
})";
  auto task = from_slice<Task>(stored);
  ASSERT_TRUE(task.has_value()) << task.error().display();
  auto written = to_vec_indent(*task);
  ASSERT_TRUE(written.has_value()) << written.error().display();
  EXPECT_EQ(*written, stored);
}

}  // namespace
}  // namespace tessel::gocompat::json
