// Every record kind against files in the stored form: each fixture reads and writes back byte for
// byte, and the fixtures that leave keys out (or hold present but empty values) read into the
// values the writing rules imply.
#include <gtest/gtest.h>

#include <expected>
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

using testing::read_fixture;
using testing::read_record;
using testing::rewrite;

// The plain function pointer hides the record type, so one table can hold a row for each kind. A
// row must pair its file with the rewrite instance of the record that file holds.
struct FixtureCase {
  std::string_view file;
  std::expected<std::string, std::string> (*rewrite)(std::string_view);
};

// Names the case by its file in test output instead of dumping the bytes of a view and a pointer.
void PrintTo(const FixtureCase& fixture, std::ostream* out) { *out << fixture.file; }

class RecordFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(RecordFixture, ReadsAndWritesBackByteForByte) {
  const std::string stored = read_fixture(GetParam().file);
  // read_fixture returns an empty string for a file it cannot open. Stopping here names the file;
  // going on would give a parse error at byte 0 that says nothing about the missing fixture.
  ASSERT_FALSE(stored.empty()) << "missing fixture " << GetParam().file;
  auto written = GetParam().rewrite(stored);
  ASSERT_TRUE(written) << written.error();
  // The comparison covers key order, indentation, number spelling and line ends, since the fixture
  // is opened in binary mode. The writer stops at the closing brace, so a fixture saved with a
  // newline at its end fails here.
  EXPECT_EQ(*written, stored);
}

// A new record kind or fixture is covered once it has a row here; files in the data folder are not
// searched for. The lambda at the end builds the case names, which must be unique, so a file
// should appear in one row.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, RecordFixture,
    ::testing::Values(FixtureCase{"task_full.json", &rewrite<Task>},
                      FixtureCase{"task_sparse.json", &rewrite<Task>},
                      FixtureCase{"task_present_empty.json", &rewrite<Task>},
                      FixtureCase{"task_group_full.json", &rewrite<TaskGroup>},
                      FixtureCase{"task_group_sparse.json", &rewrite<TaskGroup>},
                      FixtureCase{"status_full.json", &rewrite<Status>},
                      FixtureCase{"status_sparse.json", &rewrite<Status>},
                      FixtureCase{"reminder_full.json", &rewrite<Reminder>},
                      FixtureCase{"reminder_sparse.json", &rewrite<Reminder>},
                      FixtureCase{"reminder_present_empty.json", &rewrite<Reminder>},
                      FixtureCase{"project_full.json", &rewrite<Project>},
                      FixtureCase{"project_sparse.json", &rewrite<Project>},
                      FixtureCase{"project_present_empty.json", &rewrite<Project>},
                      FixtureCase{"wiki_full.json", &rewrite<WikiPage>},
                      FixtureCase{"wiki_sparse.json", &rewrite<WikiPage>},
                      FixtureCase{"wiki_present_empty.json", &rewrite<WikiPage>},
                      FixtureCase{"meeting_full.json", &rewrite<MeetingNote>},
                      FixtureCase{"meeting_sparse.json", &rewrite<MeetingNote>},
                      FixtureCase{"standup_full.json", &rewrite<Standup>},
                      FixtureCase{"standup_sparse.json", &rewrite<Standup>},
                      FixtureCase{"deadline_full.json", &rewrite<Deadline>},
                      FixtureCase{"deadline_sparse.json", &rewrite<Deadline>},
                      FixtureCase{"topic_full.json", &rewrite<Topic>},
                      FixtureCase{"topic_sparse.json", &rewrite<Topic>},
                      FixtureCase{"topic_present_empty.json", &rewrite<Topic>},
                      FixtureCase{"thread_full.json", &rewrite<Thread>},
                      FixtureCase{"thread_sparse.json", &rewrite<Thread>},
                      FixtureCase{"message_full.json", &rewrite<Message>},
                      FixtureCase{"message_sparse.json", &rewrite<Message>},
                      FixtureCase{"message_present_empty.json", &rewrite<Message>},
                      FixtureCase{"actor_full.json", &rewrite<Actor>},
                      FixtureCase{"actor_sparse.json", &rewrite<Actor>},
                      FixtureCase{"actor_present_empty.json", &rewrite<Actor>},
                      FixtureCase{"attachment_full.json", &rewrite<Attachment>},
                      FixtureCase{"attachment_sparse.json", &rewrite<Attachment>},
                      FixtureCase{"attachment_reference_full.json", &rewrite<AttachmentReference>},
                      FixtureCase{"attachment_reference_sparse.json",
                                  &rewrite<AttachmentReference>}),
    [](const ::testing::TestParamInfo<FixtureCase>& case_info) {
      // GoogleTest allows letters, digits and underscores in a case name, so the name is cut at
      // the first dot: "task_full.json" becomes "task_full".
      std::string_view file = case_info.param.file;
      return std::string(file.substr(0, file.find('.')));
    });

// Reads a fixture for the tests below and hands back a record even on failure. It uses EXPECT_TRUE
// because the ASSERT macros return without a value and so cannot stand in a function that returns
// one.
template <typename Record>
Record read_fixture_record(std::string_view file) {
  // The fixture's bytes are a temporary that dies at the end of this statement, so a record must
  // not keep views into them.
  auto record = read_record<Record>(read_fixture(file));
  // The streamed part is evaluated only when the check fails, so error() is not called on a result
  // that holds a record.
  EXPECT_TRUE(record) << file << ": " << record.error();
  // The default record lets the caller's later checks run. Some of them compare with a default
  // record and would pass on this fallback, so the expectation above is what reports a failed
  // read.
  return record ? std::move(*record) : Record{};
}

TEST(RecordFiles, FullTaskHoldsEveryFieldWithNullNodeEntriesInPlace) {
  Task task = read_fixture_record<Task>("task_full.json");
  // An empty optional is unequal to any string, so this one comparison checks both that the key
  // was present and what it held.
  EXPECT_EQ(task.deadline_id, "b7e4d2a1-9c3f-4a8e-8d20-5f6b1c9e3a47");
  EXPECT_EQ(task.context_type, "wiki");
  // The field keeps the stored word, and priority_or_none() turns that word into the enum value.
  EXPECT_EQ(task.priority.text(), "high");
  EXPECT_EQ(task.priority_or_none(), TaskPriority(TaskPriority::kHigh));
  // This is the decoded text. The inner quotes have to be escaped in the file, and the escapes
  // must be gone after the read.
  EXPECT_EQ(task.title, "Write the launch notes \u2014 \"v2\" & <beta>");
  // 2048.5 has an exact binary form, so plain equality is enough here.
  EXPECT_EQ(task.position, 2048.5);
  ASSERT_EQ(task.checklist.size(), 2u);
  EXPECT_EQ(task.checklist[0], (ChecklistItem{"c1", "Draft the outline", true}));
  EXPECT_EQ(task.attributes.size(), 7u);
  // One nanosecond is the smallest step of the time value, so rounding to micro- or milliseconds
  // on the way in would show up as 0.
  EXPECT_EQ(task.done_at->nanos, 1u);

  // List entries are optional nodes. A null entry keeps its slot, so the nodes around it keep
  // their indexes. The size is asserted first because the lines below index into the list.
  ASSERT_EQ(task.nodes.size(), 3u);
  EXPECT_FALSE(task.nodes[1].has_value());
  const Node& group = *task.nodes[0];
  EXPECT_FALSE(group.parent_id);
  EXPECT_FALSE(group.actor_id);
  EXPECT_EQ(group.context_type.kind(), ContextType(ContextType::kTask));
  // The three children hold three different cases: entry 0 is a null node, entry 1 is a node whose
  // content is null, and entry 2 is a node whose content is an empty map. Merging any two of them
  // would break the byte-for-byte rewrite.
  ASSERT_EQ(group.children.size(), 3u);
  EXPECT_FALSE(group.children[0].has_value());
  EXPECT_FALSE(group.children[1]->content.has_value());  // written as null
  EXPECT_EQ(group.children[1]->actor_id, "c41d7e2b-8a3f-4b6c-9e05-1d2f3a4b5c6d");
  ASSERT_TRUE(group.children[2]->content.has_value());  // written as {}
  EXPECT_TRUE(group.children[2]->content->empty());
  // Positions may be negative, so the field has to stay a signed type.
  EXPECT_EQ(group.children[2]->position, -2048);
  EXPECT_TRUE(group.children[2]->children.empty());
}

TEST(RecordFiles, LeftOutKeysReadAsAbsentOrEmpty) {
  Task task = read_fixture_record<Task>("task_sparse.json");
  // Any one of these being present makes the whole expression true. A failure therefore says that
  // some optional was set, but not which one.
  EXPECT_FALSE(task.deadline_id || task.node_id || task.context_id || task.context_type ||
               task.group_id || task.status_id || task.started_at || task.done_at);
  EXPECT_TRUE(task.depends_on.empty() && task.checklist.empty() && task.attributes.empty() &&
              task.nodes.empty());

  Reminder reminder = read_fixture_record<Reminder>("reminder_sparse.json");
  EXPECT_FALSE(reminder.project_id || reminder.node_id || reminder.context_id ||
               reminder.context_type);

  Project project = read_fixture_record<Project>("project_sparse.json");
  // The image text is a plain string with no absent state, so a key that is left out reads as the
  // empty string. The deadline id next to it is an optional and can tell the two apart.
  EXPECT_EQ(project.image_data_url, "");
  EXPECT_FALSE(project.deadline_id);
  EXPECT_FALSE(project.sections);  // stored as null
  EXPECT_TRUE(project.nodes.empty());

  WikiPage page = read_fixture_record<WikiPage>("wiki_sparse.json");
  EXPECT_FALSE(page.parent_page_id);
  EXPECT_TRUE(page.nodes.empty());

  Topic topic = read_fixture_record<Topic>("topic_sparse.json");
  // The description is kept as raw text with its own presence flag, so it is asked with
  // has_value() and not compared with an empty list.
  EXPECT_FALSE(topic.description_nodes.has_value());
  EXPECT_TRUE(topic.links.empty() && topic.nodes.empty());

  EXPECT_FALSE(read_fixture_record<Message>("message_sparse.json").author);
  EXPECT_FALSE(read_fixture_record<Actor>("actor_sparse.json").attributes);
  EXPECT_TRUE(read_fixture_record<MeetingNote>("meeting_sparse.json").nodes.empty());
  // February 30 is not a calendar day, yet the text comes back unchanged: reading a day does not
  // check it.
  EXPECT_EQ(read_fixture_record<Standup>("standup_sparse.json").day.text(), "2024-02-30");
  // For these kinds the sparse fixture holds nothing but zero values, so the whole record can be
  // compared with a default one. A field added to the record is covered too, as long as its
  // equality operator looks at it.
  EXPECT_EQ(read_fixture_record<Deadline>("deadline_sparse.json"), Deadline{});
  EXPECT_EQ(read_fixture_record<Thread>("thread_sparse.json"), Thread{});
  EXPECT_EQ(read_fixture_record<Status>("status_sparse.json"), Status{});
  EXPECT_EQ(read_fixture_record<TaskGroup>("task_group_sparse.json"), TaskGroup{});
  EXPECT_EQ(read_fixture_record<Attachment>("attachment_sparse.json"), Attachment{});
  EXPECT_EQ(read_fixture_record<AttachmentReference>("attachment_reference_sparse.json"),
            AttachmentReference{});
}

TEST(RecordFiles, PresentEmptyValuesStayPresent) {
  Task task = read_fixture_record<Task>("task_present_empty.json");
  // An id stored as "" has to come back as a present empty string. Reading it as absent would drop
  // the key on the next write and change the file.
  EXPECT_EQ(task.deadline_id, "");
  EXPECT_EQ(task.status_id, "");
  EXPECT_EQ(task.started_at, GoTime{});  // a present zero time, not an absent one
  // Words are matched with their exact letter case: "High" is kept as text but is not the known
  // word "high", so the enum view falls back to kNone.
  EXPECT_EQ(task.priority.text(), "High");
  EXPECT_EQ(task.priority_or_none(), TaskPriority(TaskPriority::kNone));
  // The list holds a single null entry, so it is not empty and its key is written back.
  ASSERT_EQ(task.nodes.size(), 1u);
  EXPECT_FALSE(task.nodes[0].has_value());

  Reminder reminder = read_fixture_record<Reminder>("reminder_present_empty.json");
  EXPECT_EQ(reminder.project_id, "");
  ASSERT_TRUE(reminder.context_type);
  EXPECT_EQ(reminder.context_type->text(), "calendar");
  // A word outside the known set has an empty kind() while text() still holds it. This differs
  // from priority_or_none(), which maps an unknown word to a real enum value.
  EXPECT_FALSE(reminder.context_type->kind());

  Project project = read_fixture_record<Project>("project_present_empty.json");
  // An empty list is present here, where the sparse fixture's null gave an absent one; the two are
  // written back as [] and null.
  ASSERT_TRUE(project.sections);
  EXPECT_TRUE(project.sections->empty());
  EXPECT_EQ(project.deadline_id, "");

  EXPECT_EQ(read_fixture_record<WikiPage>("wiki_present_empty.json").parent_page_id, "");
  EXPECT_EQ(read_fixture_record<Message>("message_present_empty.json").author, "");
  auto attributes = read_fixture_record<Actor>("actor_present_empty.json").attributes;
  ASSERT_TRUE(attributes);
  EXPECT_TRUE(attributes->empty());

  Topic topic = read_fixture_record<Topic>("topic_present_empty.json");
  // A stored null is kept as the four characters of its source text and so counts as present,
  // unlike a key that is left out, which has no value at all.
  EXPECT_EQ(topic.description_nodes.text(), "null");
  EXPECT_EQ(topic.state.text(), "archived");
  ASSERT_EQ(topic.links.size(), 1u);
  EXPECT_EQ(topic.links[0].resource_type.text(), "project");
  // "project" is not a known link type, so the link keeps the word and reports no kind, just as
  // the reminder's context type does above.
  EXPECT_FALSE(topic.links[0].resource_type.kind());
}

TEST(RecordFiles, ProjectSectionsKeepStoredWordsInStoredOrder) {
  Project project = read_fixture_record<Project>("project_full.json");
  ASSERT_TRUE(project.sections);
  // Collecting the words first lets one comparison check order, the repeated "wiki", the unknown
  // "chat" and the empty word; reading drops none of them.
  std::vector<std::string> words;
  for (const auto& word : *project.sections) words.push_back(word.text());
  EXPECT_EQ(words, (std::vector<std::string>{"topics", "wiki", "chat", "wiki", ""}));
  // Cleaning up is a separate step that works on the stored list. From topics, wiki, chat, wiki
  // and "" it keeps one wiki and topics, dropping the repeat and the words that are not known.
  // Wiki comes first although topics was stored first, so the result does not follow stored order.
  std::vector<ProjectSection> normalised = normalise_sections(*project.sections);
  EXPECT_EQ(normalised,
            (std::vector<ProjectSection>{ProjectSection::kWiki, ProjectSection::kTopics}));
}

TEST(RecordFiles, TopicKeepsItsDescriptionAsStoredText) {
  Topic topic = read_fixture_record<Topic>("topic_full.json");
  ASSERT_TRUE(topic.description_nodes.has_value());
  // The source text of the member, with its line ends and indentation, numbers unparsed.
  EXPECT_TRUE(topic.description_nodes.text()->starts_with("[\n    {\n      \"type\""));
  // A parsed number holds no trace of its ".0", so finding "2.0" shows that the text was not
  // rebuilt from values.
  EXPECT_NE(topic.description_nodes.text()->find("\"level\": 2.0,"), std::string::npos);
  ASSERT_EQ(topic.links.size(), 2u);
  EXPECT_EQ(topic.links[1].resource_type.kind(), TopicLinkType(TopicLinkType::kDeadline));
}

}  // namespace
}  // namespace tessel::domain
