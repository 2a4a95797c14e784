// How each record kind's declaration reads stored documents: the zero record from an empty or null
// document, the field kind of every key (seen through the errors it gives), key matching through
// the fold, and the null and repetition rules that tell absent from empty.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "record_test_support.hpp"
#include "tessel/domain/actor.hpp"
#include "tessel/domain/attachment.hpp"
#include "tessel/domain/deadline.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/domain/status.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/task_group.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"

namespace tessel::domain {
namespace {

using testing::read_record;

// Returns "ok" when `document` reads as a Record, else the error text.
template <typename Record>
std::string outcome(std::string_view document) {
  // The record itself is dropped, so "ok" says only that no value had the wrong kind; tests that
  // care about the values call read_record directly.
  auto record = read_record<Record>(document);
  return record ? "ok" : record.error();
}

// Returns whether `{}` and `null` both read as the default record, and `[]` fails as it should.
template <typename Record>
void expect_zero_record_and_kind_check() {
  // The padded null checks that space around the document is skipped. The last document has an
  // unknown key whose nested array and object must be passed over as a whole without touching a
  // field.
  for (std::string_view document : {"{}", "null", " null ", "{\"zzz\": [1, {\"x\": 2}]}"}) {
    auto record = read_record<Record>(document);
    // A failed ASSERT leaves this helper but not the test that called it, so the remaining record
    // kinds are still checked.
    ASSERT_TRUE(record) << document << ": " << record.error();
    EXPECT_EQ(*record, Record{}) << document;
  }
  // Null is the one value besides an object that a record accepts; an array, string, number or
  // bool at the top level is an error that names the kind found.
  EXPECT_EQ(outcome<Record>("[]"), "cannot read array into struct");
  EXPECT_EQ(outcome<Record>("\"x\""), "cannot read string into struct");
  EXPECT_EQ(outcome<Record>("5"), "cannot read number into struct");
  EXPECT_EQ(outcome<Record>("true"), "cannot read bool into struct");
}

// Each record kind needs its own line because the helper is a template. A kind used here must be
// default constructible and comparable with ==.
TEST(RecordReading, EmptyAndNullDocumentsGiveTheZeroRecordOfEveryKind) {
  expect_zero_record_and_kind_check<Task>();
  expect_zero_record_and_kind_check<TaskGroup>();
  expect_zero_record_and_kind_check<Status>();
  expect_zero_record_and_kind_check<Reminder>();
  expect_zero_record_and_kind_check<Project>();
  expect_zero_record_and_kind_check<WikiPage>();
  expect_zero_record_and_kind_check<MeetingNote>();
  expect_zero_record_and_kind_check<Standup>();
  expect_zero_record_and_kind_check<Deadline>();
  expect_zero_record_and_kind_check<Topic>();
  expect_zero_record_and_kind_check<Thread>();
  expect_zero_record_and_kind_check<Message>();
  expect_zero_record_and_kind_check<Actor>();
  expect_zero_record_and_kind_check<Attachment>();
  expect_zero_record_and_kind_check<AttachmentReference>();
}

TEST(RecordReading, ZeroRecordsHoldTheZeroTime) {
  auto thread = read_record<Thread>("{}");
  ASSERT_TRUE(thread);
  // The zero time is the start of year 1, not the Unix epoch: 719162 days before 1970 times 86400
  // seconds gives 62135596800, hence the negative count.
  EXPECT_EQ(thread->created_at.seconds, -62135596800);
  EXPECT_EQ(read_record<Project>("null")->updated_at.to_rfc3339_nano(), "0001-01-01T00:00:00Z");
}

// The record field must be one of the names in the reader map below, and outcome is either "ok" or
// the complete error text, not a part of it.
struct KindCase {
  std::string_view record;
  std::string_view document;
  std::string_view outcome;
};

void PrintTo(const KindCase& kind_case, std::ostream* out) {
  *out << kind_case.record << " " << kind_case.document;
}

// One read per record kind and document, by the kind's name.
std::string outcome_for(std::string_view record, std::string_view document) {
  // The map turns a name into the matching template instance, so one table can cover all the
  // kinds. It is static and so built once, on the first call; its keys are views of string
  // literals, which live as long as the program.
  static const std::map<std::string_view, std::function<std::string(std::string_view)>> kReaders = {
      {"Task", &outcome<Task>},
      {"TaskGroup", &outcome<TaskGroup>},
      {"Status", &outcome<Status>},
      {"Reminder", &outcome<Reminder>},
      {"Project", &outcome<Project>},
      {"WikiPage", &outcome<WikiPage>},
      {"MeetingNote", &outcome<MeetingNote>},
      {"Standup", &outcome<Standup>},
      {"Deadline", &outcome<Deadline>},
      {"Topic", &outcome<Topic>},
      {"Thread", &outcome<Thread>},
      {"Message", &outcome<Message>},
      {"Actor", &outcome<Actor>},
      {"Attachment", &outcome<Attachment>},
      {"AttachmentReference", &outcome<AttachmentReference>}};
  // at() throws for a name that is not in the map, so a misspelt kind fails its case instead of
  // passing unnoticed.
  return kReaders.at(record)(document);
}

class FieldKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(FieldKind, ReadsOrFailsAsItsKindSays) {
  EXPECT_EQ(outcome_for(GetParam().record, GetParam().document), GetParam().outcome)
      << GetParam().record << " " << GetParam().document;
}

// Integer fields refuse any fraction or exponent, so 1e3 fails although it is whole, while the
// float field takes 1.5e3 and refuses 1e400 as too large for a double. The oversized 1e999 passes
// in raw text and under an unknown key, where numbers are not converted, but fails inside an
// attribute map. With two bad values the first one is reported, except when the later one repeats
// a key seen before the other: id, position, id gives the id error.
INSTANTIATE_TEST_SUITE_P(
    Tables, FieldKind,
    ::testing::Values(
        // Task: texts, optional texts, a closed word, lists, a float, a map, times.
        KindCase{"Task", R"({"title": 5})", "cannot read number into string"},
        KindCase{"Task", R"({"contextType": 5})", "cannot read number into string"},
        KindCase{"Task", R"({"priority": false})", "cannot read bool into string"},
        KindCase{"Task", R"({"dependsOn": "a"})", "cannot read string into slice"},
        KindCase{"Task", R"({"attributes": []})", "cannot read array into map"},
        KindCase{"Task", R"({"checklist": [5]})", "cannot read number into struct"},
        KindCase{"Task", R"({"checklist": [{"done": "yes"}]})", "cannot read string into bool"},
        KindCase{"Task", R"({"position": "1024"})", "cannot read string into float64"},
        KindCase{"Task", R"({"position": 1e400})", "cannot read number 1e400 into float64"},
        KindCase{"Task", R"({"position": 1.5e3})", "ok"},
        KindCase{"Task", R"({"nodes": [5]})", "cannot read number into struct"},
        KindCase{"Task", R"({"nodes": [{"position": 1.5}]})", "cannot read number 1.5 into int"},
        KindCase{"Task", R"({"nodes": [{"children": [{"content": []}]}]})",
                 "cannot read array into map"},
        KindCase{"Task", R"({"position": "x", "id": 7})", "cannot read string into float64"},
        KindCase{"Task", R"({"id": "a", "position": "x", "id": 7})",
                 "cannot read number into string"},
        // The other kinds: one row for each field kind that is particular to them.
        KindCase{"WikiPage", R"({"position": 2.5})", "cannot read number 2.5 into int"},
        KindCase{"WikiPage", R"({"position": 1e3})", "cannot read number 1e3 into int"},
        KindCase{"WikiPage", R"({"parentPageId": 1})", "cannot read number into string"},
        KindCase{"Attachment", R"({"size": 1.5})", "cannot read number 1.5 into int"},
        KindCase{"Deadline", R"({"done": 1})", "cannot read number into bool"},
        KindCase{"Deadline", R"({"done": null})", "ok"},
        KindCase{"Reminder", R"({"dismissed": "no"})", "cannot read string into bool"},
        KindCase{"Reminder", R"({"contextType": 5})", "cannot read number into string"},
        KindCase{"Project", R"({"sections": "wiki"})", "cannot read string into slice"},
        KindCase{"Project", R"({"sections": [5]})", "cannot read number into string"},
        KindCase{"Project", R"({"imageDataUrl": {}})", "cannot read object into string"},
        KindCase{"Standup", R"({"day": 20240506})", "cannot read number into string"},
        KindCase{"Standup", R"({"nodes": {}})", "cannot read object into slice"},
        KindCase{"Topic", R"({"links": ["x"]})", "cannot read string into struct"},
        KindCase{"Topic", R"({"links": [{"resourceType": 1}]})", "cannot read number into string"},
        KindCase{"Topic", R"({"state": []})", "cannot read array into string"},
        KindCase{"Topic", R"({"descriptionNodes": [1e999]})", "ok"},
        KindCase{"Actor", R"({"attributes": {"a": 1e999}})",
                 "cannot read number 1e999 into float64"},
        KindCase{"Actor", R"({"attributes": [1]})", "cannot read array into map"},
        KindCase{"Message", R"({"author": true})", "cannot read bool into string"},
        KindCase{"MeetingNote", R"({"nodes": [null, {"id": 1}]})",
                 "cannot read number into string"},
        KindCase{"Status", R"({"name": "x", "NAME": 5})", "cannot read number into string"},
        KindCase{"Status", R"({"color": {"deep": [1e999]}})", "ok"},
        KindCase{"TaskGroup", R"({"projectId": ["p"]})", "cannot read array into string"},
        KindCase{"AttachmentReference", R"({"contextType": null})", "ok"}));

TEST(RecordReading, TimeFieldsTakeTheTimeErrors) {
  // A time field reports errors with its own "time: " prefix, even for a number, where a text
  // field would say "cannot read number into string". Only the prefix is compared, so the rest of
  // the wording may change.
  for (std::string_view document :
       {R"({"createdAt": 5})", R"({"createdAt": "yesterday"})", R"({"date": "2024-13-01"})"}) {
    std::string result = outcome<MeetingNote>(document);
    EXPECT_TRUE(result.starts_with("time: ")) << document << ": " << result;
  }
  // Null is fine for the optional times: it leaves them absent and does not reach the time parser
  // as text.
  EXPECT_EQ(outcome<Task>(R"({"startedAt": null, "doneAt": null})"), "ok");
}

TEST(RecordReading, KeysMatchThroughTheFold) {
  auto task = read_record<Task>(
      R"({"ID": "t", "Priority": "low", "TITLE": "x", "title ": "ignored",
          "\u0070rojectId": "p", "\u017ftatusId": "s", "chec\u212alist": [{"Text": "a"}]})");
  ASSERT_TRUE(task) << task.error();
  EXPECT_EQ(task->id, "t");
  EXPECT_EQ(task->priority.text(), "low");
  // Had the key with the trailing space matched, its later value "ignored" would have replaced
  // "x".
  EXPECT_EQ(task->title, "x");
  EXPECT_EQ(task->project_id, "p");
  EXPECT_EQ(task->status_id, "s");
  ASSERT_EQ(task->checklist.size(), 1u);
  // The fold also applies inside list elements: "Text" fills the item's text field.
  EXPECT_EQ(task->checklist[0].text, "a");

  auto project = read_record<Project>(R"({"ID": "p", "NAME": "n", "ImageDataURL": "d"})");
  ASSERT_TRUE(project);
  EXPECT_EQ(project->id, "p");
  EXPECT_EQ(project->name, "n");
  EXPECT_EQ(project->image_data_url, "d");
}

TEST(RecordReading, NullsAndRepeatsTellAbsentFromEmpty) {
  // A second value is read over the first. The null clears doneAt and empties the attributes, and
  // a null inside dependsOn becomes an empty string in its place. The second checklist reuses the
  // item already there: its text is set to "t" while id "a" and done stay from the first, which
  // gives {"a", "t", true}.
  auto task = read_record<Task>(
      R"({"startedAt": "0001-01-01T00:00:00Z", "doneAt": "2024-01-01T00:00:00Z", "doneAt": null,
          "attributes": {"a": 1}, "attributes": null, "dependsOn": [null, "a"],
          "checklist": [{"id": "a", "done": true}], "checklist": [{"text": "t"}]})");
  ASSERT_TRUE(task) << task.error();
  EXPECT_EQ(task->started_at, GoTime{});
  EXPECT_FALSE(task->done_at);
  EXPECT_TRUE(task->attributes.empty());
  EXPECT_EQ(task->depends_on, (std::vector<std::string>{"", "a"}));
  ASSERT_EQ(task->checklist.size(), 1u);
  EXPECT_EQ(task->checklist[0], (ChecklistItem{"a", "t", true}));

  // Repeated content objects are merged, so {"a": 1} followed by {"b": 2} leaves two keys. A later
  // null makes the content absent again, while {} alone makes it present and empty.
  auto node_task = read_record<Task>(
      R"({"nodes": [{"content": {"a": 1}, "content": {"b": 2}}, {"content": {}},
                    {"content": {"a": 1}, "content": null}, {"children": [null, {"id": "n"}]}]})");
  ASSERT_TRUE(node_task) << node_task.error();
  ASSERT_EQ(node_task->nodes.size(), 4u);
  EXPECT_EQ(node_task->nodes[0]->content->size(), 2u);
  EXPECT_TRUE(node_task->nodes[1]->content.has_value());
  EXPECT_FALSE(node_task->nodes[2]->content.has_value());
  const NodeList& children = node_task->nodes[3]->children;
  ASSERT_EQ(children.size(), 2u);
  // A null child keeps its slot as an empty entry, so the node with id "n" stays at index 1.
  EXPECT_FALSE(children[0]);
  EXPECT_EQ(children[1]->id, "n");

  // For an optional text the last value decides in both orders: a null after "p" clears it, and
  // "p" after a null sets it. A plain string behaves differently, as a later null leaves its text
  // alone.
  auto later_null = read_record<Reminder>(R"({"projectId": "p", "projectId": null})");
  EXPECT_FALSE(later_null->project_id);
  auto earlier_null = read_record<Reminder>(R"({"projectId": null, "projectId": "p"})");
  EXPECT_EQ(earlier_null->project_id, "p");

  // Inside one object a repeated map key takes the last value, even when its type changes from
  // number to string.
  auto actor = read_record<Actor>(R"({"attributes": {"k": 1, "k": "two"}})");
  ASSERT_TRUE(actor);
  EXPECT_EQ(*actor->attributes->at("k").as_string(), "two");

  auto sections = read_record<Project>(R"({"sections": ["wiki", null, "chat"]})");
  ASSERT_TRUE(sections);
  // A null in the section list becomes an empty word instead of vanishing, so "chat" keeps index
  // 2.
  ASSERT_EQ(sections->sections->size(), 3u);
  EXPECT_EQ((*sections->sections)[1].text(), "");

  // A null link reads as a default TopicLink, because links are plain structs and not optional
  // entries like nodes. The raw description is replaced by the last value and keeps the spacing
  // inside its brackets, but not the space before them.
  auto links = read_record<Topic>(
      R"({"links": [null], "descriptionNodes": 1, "descriptionNodes": [ 1,  2 ]})");
  ASSERT_TRUE(links);
  EXPECT_EQ(links->links, (std::vector<TopicLink>{TopicLink{}}));
  EXPECT_EQ(links->description_nodes.text(), "[ 1,  2 ]");
}

// Checking is left to whoever asks for the enum value, so a file with an unknown word can still be
// read and its word kept.
TEST(RecordReading, StoredWordsAndDaysAreNotChecked) {
  auto task = read_record<Task>(R"({"priority": "someday", "contextType": "calendar"})");
  ASSERT_TRUE(task);
  EXPECT_EQ(task->priority.text(), "someday");
  EXPECT_EQ(task->context_type, "calendar");
  EXPECT_EQ(task->priority_or_none(), TaskPriority(TaskPriority::kNone));

  // The document is put together by hand without escaping, so a day added here must not hold a
  // quote, a backslash or a control character.
  for (std::string_view day : {"2024-02-30", "yesterday", ""}) {
    auto standup = read_record<Standup>("{\"day\": \"" + std::string(day) + "\"}");
    ASSERT_TRUE(standup);
    EXPECT_EQ(standup->day.text(), day);
  }
}

}  // namespace
}  // namespace tessel::domain
