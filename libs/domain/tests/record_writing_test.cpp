// Records built in code and written: each key's writing rule decides on the value in hand, and a
// value that has no stored form fails the whole write.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "record_test_support.hpp"
#include "tessel/domain/actor.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"

namespace tessel::domain {
namespace {

using gocompat::json::GoAny;
using gocompat::json::RawJson;
using gocompat::json::to_vec_compact;
using testing::write_record;

// The quotes are part of the constant, so it can be placed straight into expected JSON as a
// complete value.
constexpr std::string_view kZero = R"("0001-01-01T00:00:00Z")";

// Folds success and failure into one string, so a test can compare either with a single EXPECT_EQ.
// The "error: " prefix keeps a failure from passing for written JSON.
template <typename Record>
std::string compact(const Record& record) {
  auto text = to_vec_compact(record);
  return text ? *text : "error: " + text.error().display();
}

// Works for records whose two times are the last keys written. The prefix must open the object and
// end with a comma, a suffix must bring its own leading comma, and the closing brace is added
// here.
std::string with_zero_times(std::string_view prefix, std::string_view suffix = "") {
  return std::string(prefix) + R"("createdAt":)" + std::string(kZero) + R"(,"updatedAt":)" +
         std::string(kZero) + std::string(suffix) + "}";
}

// Optional ids, empty lists and absent times leave no trace, while empty strings, the number 0 and
// zero times are written. The raw string carries the layout itself: two spaces of indent and no
// newline after the brace.
TEST(RecordWriting, AnEmptyTaskWritesOnlyItsAlwaysKeysInTheStoredLayout) {
  EXPECT_EQ(write_record(Task{}), std::string(R"({
  "id": "",
  "projectId": "",
  "priority": "",
  "title": "",
  "position": 0,
  "createdAt": "0001-01-01T00:00:00Z",
  "updatedAt": "0001-01-01T00:00:00Z"
})"));
}

TEST(RecordWriting, OptionalTextsAreLeftOutOnlyWhenAbsent) {
  Task task;
  // What counts is presence, not content: an optional holding "" is written as "deadlineId":"",
  // whereas the other optional ids, never set, are left out.
  task.deadline_id = "";
  task.context_type = "meeting";
  task.priority = Closed<TaskPriority>("High");
  EXPECT_EQ(
      compact(task),
      with_zero_times(
          R"({"id":"","projectId":"","deadlineId":"","contextType":"meeting","priority":"High","title":"","position":0,)"));

  // A message has a single time key, so its expected text is spelled out without with_zero_times.
  Message message;
  EXPECT_EQ(compact(message),
            R"({"id":"","threadId":"","body":"","createdAt":)" + std::string(kZero) + "}");
  // Author appears between body and createdAt, so key order is fixed by the record and not by the
  // order of assignment.
  message.author = "";
  EXPECT_EQ(compact(message), R"({"id":"","threadId":"","body":"","author":"","createdAt":)" +
                                  std::string(kZero) + "}");

  // The false flag is written although it is a zero value, while the optional ids that were not
  // set are left out.
  Reminder reminder;
  reminder.message = "Call back";
  EXPECT_EQ(compact(reminder), R"({"id":"","message":"Call back","triggerAt":)" +
                                   std::string(kZero) + R"(,"dismissed":false,"createdAt":)" +
                                   std::string(kZero) + "}");
}

TEST(RecordWriting, NullWhenAbsentKeysAreAlwaysWritten) {
  Project project;
  EXPECT_EQ(compact(project), with_zero_times(R"({"id":"","name":"","sections":null,)"));
  // emplace() makes the list present but empty, which changes the output from null to [].
  project.sections.emplace();
  EXPECT_EQ(compact(project), with_zero_times(R"({"id":"","name":"","sections":[],)"));
  // A section can be built from a known enum value or from any word; both are written as plain
  // text, the unknown "chat" included.
  project.sections->push_back(Closed<ProjectSection>::from(ProjectSection::kStandups));
  project.sections->emplace_back("chat");
  project.image_data_url = "data:,";
  EXPECT_EQ(compact(project),
            with_zero_times(
                R"({"id":"","name":"","imageDataUrl":"data:,","sections":["standups","chat"],)"));

  Actor actor;
  EXPECT_EQ(
      compact(actor),
      with_zero_times(R"({"id":"","projectId":"","name":"","lastName":"","attributes":null,)"));
  actor.attributes.emplace();
  EXPECT_EQ(compact(actor),
            with_zero_times(R"({"id":"","projectId":"","name":"","lastName":"","attributes":{},)"));

  // Content is written as null when absent, but the optional parent and actor ids and the empty
  // list of children are left out.
  Node node;
  EXPECT_EQ(
      compact(node),
      with_zero_times(
          R"({"id":"","type":"","contextId":"","contextType":"","content":null,"position":0,)"));
}

TEST(RecordWriting, EmptyListsAndMapsAreLeftOutAndMapsAreWrittenInKeyByteOrder) {
  Task task;
  task.attributes = AttributeMap{{"b", GoAny::number(1)},
                                 {"B", GoAny::string("<&>")},
                                 {"a", GoAny::null()},
                                 {"ab", GoAny::boolean(true)}};
  task.depends_on = {"x"};
  EXPECT_EQ(
      compact(task),
      with_zero_times(
          R"({"id":"","projectId":"","priority":"","dependsOn":["x"],"title":"","position":0,"attributes":{"B":"\u003c\u0026\u003e","a":null,"ab":true,"b":1},)"));
}

TEST(RecordWriting, TopicDescriptionIsCompactedAndLeftOutWhenEmpty) {
  Topic topic;
  const std::string prefix = R"({"id":"","projectId":"","name":"","description":"",)";
  const std::string rest = R"("state":"","resolution":"",)";
  EXPECT_EQ(compact(topic), with_zero_times(prefix + rest));
  // Raw text of length zero counts as empty and leaves the key out, just like a description that
  // was not set. "null" has four characters and is therefore written.
  topic.description_nodes = RawJson("");
  EXPECT_EQ(compact(topic), with_zero_times(prefix + rest));
  topic.description_nodes = RawJson("null");
  EXPECT_EQ(compact(topic), with_zero_times(prefix + R"("descriptionNodes":null,)" + rest));
  // Spaces between tokens are removed, but the one inside the string stays, and the angle brackets
  // there are escaped as in other text.
  topic.description_nodes = RawJson(R"({ "a" : [ 1 , 2 ], "t": "<b> x" })");
  EXPECT_EQ(
      compact(topic),
      with_zero_times(prefix + R"("descriptionNodes":{"a":[1,2],"t":"\u003cb\u003e x"},)" + rest));
  // The raw text is parsed when it is written, not when it is assigned. The text is 3 bytes long,
  // so byte 3 is the position just past its end, where a value was still expected.
  topic.description_nodes = RawJson("[1,");
  EXPECT_EQ(compact(topic),
            "error: unsupported value: RawMessage is not JSON (invalid JSON at byte 3: expected a "
            "value)");
}

TEST(RecordWriting, ValuesWithoutAStoredFormFailTheWholeWrite) {
  Task task;
  task.position = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(write_record(task), std::unexpected(std::string("unsupported value: NaN")));
  task.position = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(write_record(task), std::unexpected(std::string("unsupported value: -inf")));

  // The position goes back to a valid 0 so that the infinity deep inside the node's content is the
  // sole cause of failure. One bad nested number fails the whole record.
  task.position = 0;
  task.nodes = NodeList{Node{}};
  task.nodes[0]->content = AttributeMap{{"w", GoAny::number(INFINITY)}};
  EXPECT_EQ(write_record(task), std::unexpected(std::string("unsupported value: inf")));

  Thread thread;
  // 253402300799 is the last second of year 9999, so this value, one higher, is the first that no
  // longer fits a four-digit year.
  thread.created_at = *time::GoTime::from_unix(253402300800, 0, 0);  // year 10000
  auto failed = write_record(thread);
  ASSERT_FALSE(failed);
  // Only the core of the message is searched for, so any text the codec puts around it does not
  // matter.
  EXPECT_NE(failed.error().find("year outside of range [0,9999]"), std::string::npos)
      << failed.error();
}

TEST(RecordWriting, PriorityOrNoneReadsTheStoredWord) {
  Task task;
  // Going through kWords covers a newly added priority without a change here: each word must map
  // to a value whose own word is the same.
  for (std::string_view word : TaskPriority::kWords) {
    task.priority = Closed<TaskPriority>(std::string(word));
    EXPECT_EQ(task.priority_or_none().word(), word);
  }
  // Unlike keys, words are neither folded nor trimmed: a capital letter or a leading space is
  // enough to make one unknown.
  for (std::string_view word : {"High", "", "someday", " low"}) {
    task.priority = Closed<TaskPriority>(std::string(word));
    EXPECT_EQ(task.priority_or_none(), TaskPriority(TaskPriority::kNone)) << word;
  }
}

}  // namespace
}  // namespace tessel::domain
