// Every record kind converted from a full, a sparse and (where the kind has optional members) a
// present-but-empty stored record, written as the page receives it and compared with the exact
// expected text in tests/data/golden.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dto_test_support.hpp"
#include "tessel/dto/attachments.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/dto/tasks.hpp"
#include "tessel/dto/topics.hpp"

namespace tessel::dto {
namespace {

using testing::page_json;
using testing::read_data;
using testing::read_stored;

// Each pair of record types yields a function with the same signature, which lets conversions of
// unrelated types sit in one table of cases. The caller names both types, as neither can be
// deduced from the fixture name.
template <typename Dto, typename Record>
std::string answer_of(std::string_view fixture) {
  // A fixture that can't be read as the record adds its own test failure and gives a default
  // record, so the conversion still runs and a text mismatch may be reported as well.
  return page_json(Dto::from(read_stored<Record>(fixture)));
}

// Topics need their own function because their conversion can fail. A failure becomes "error: "
// and the message, which is then compared like an answer, so the mismatch report shows the reason.
std::string topic_answer_of(std::string_view fixture) {
  auto topic = topics::TopicDto::try_from(read_stored<domain::Topic>(fixture));
  return topic ? page_json(*topic) : "error: " + topic.error().display();
}

// Holds a view and a plain function pointer, so the fixture name must outlive the case; the string
// literals in the table below do.
struct GoldenCase {
  std::string_view fixture;  // a stored record of the domain tests; the golden file has its name
  // Turns the named fixture into its answer text; the record types are already fixed in the
  // function chosen.
  std::string (*answer)(std::string_view fixture);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoldenCase. It makes a failing case show its fixture name rather than the raw bytes of the
// struct.
void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.fixture; }

// Needs no setup of its own; it ties the parameter type to the suite name used by the test and its
// instantiation.
class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, AnswerIsExactlyTheExpectedText) {
  const GoldenCase& golden = GetParam();
  // Trailing newlines are stripped because the written answer ends without one: a file holding
  // {"id":"a"} and a newline compares as {"id":"a"}. Other whitespace stays and counts.
  std::string expected = read_data("golden/" + std::string(golden.fixture));
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  // A missing file reads as empty text, so this names the missing fixture and stops instead of
  // printing a whole answer against nothing.
  ASSERT_FALSE(expected.empty()) << "no golden file for " << golden.fixture;
  // The comparison is of text, not of parsed values, so key order, escapes and number forms must
  // match too.
  EXPECT_EQ(golden.answer(golden.fixture), expected);
}

using domain::Actor;
using domain::Attachment;
using domain::AttachmentReference;
using domain::Deadline;
using domain::MeetingNote;
using domain::Message;
using domain::Project;
using domain::Reminder;
using domain::Standup;
using domain::Status;
using domain::Task;
using domain::TaskGroup;
using domain::Thread;
using domain::WikiPage;

// Each row uses one file name twice: for the stored record in the domain tests' folder and for the
// expected text in this library's golden folder. A new row therefore needs both files. The
// template arguments go transfer record first, stored record second, and the stored type must be
// the kind the fixture holds. Topic rows name topic_answer_of instead, since their conversion can
// fail.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Golden,
    ::testing::Values(
        GoldenCase{"task_full.json", answer_of<tasks::TaskDto, Task>},
        GoldenCase{"task_sparse.json", answer_of<tasks::TaskDto, Task>},
        GoldenCase{"task_present_empty.json", answer_of<tasks::TaskDto, Task>},
        GoldenCase{"task_group_full.json", answer_of<tasks::TaskGroupDto, TaskGroup>},
        GoldenCase{"task_group_sparse.json", answer_of<tasks::TaskGroupDto, TaskGroup>},
        GoldenCase{"status_full.json", answer_of<tasks::StatusDto, Status>},
        GoldenCase{"status_sparse.json", answer_of<tasks::StatusDto, Status>},
        GoldenCase{"deadline_full.json", answer_of<tasks::DeadlineDto, Deadline>},
        GoldenCase{"deadline_sparse.json", answer_of<tasks::DeadlineDto, Deadline>},
        GoldenCase{"reminder_full.json", answer_of<tasks::ReminderDto, Reminder>},
        GoldenCase{"reminder_sparse.json", answer_of<tasks::ReminderDto, Reminder>},
        GoldenCase{"reminder_present_empty.json", answer_of<tasks::ReminderDto, Reminder>},
        GoldenCase{"standup_full.json", answer_of<tasks::StandupDto, Standup>},
        GoldenCase{"standup_sparse.json", answer_of<tasks::StandupDto, Standup>},
        GoldenCase{"project_full.json", answer_of<content::ProjectDto, Project>},
        GoldenCase{"project_sparse.json", answer_of<content::ProjectDto, Project>},
        GoldenCase{"project_present_empty.json", answer_of<content::ProjectDto, Project>},
        GoldenCase{"meeting_full.json", answer_of<content::MeetingNoteDto, MeetingNote>},
        GoldenCase{"meeting_sparse.json", answer_of<content::MeetingNoteDto, MeetingNote>},
        GoldenCase{"actor_full.json", answer_of<content::ActorDto, Actor>},
        GoldenCase{"actor_sparse.json", answer_of<content::ActorDto, Actor>},
        GoldenCase{"actor_present_empty.json", answer_of<content::ActorDto, Actor>},
        GoldenCase{"wiki_full.json", answer_of<content::WikiPageDto, WikiPage>},
        GoldenCase{"wiki_sparse.json", answer_of<content::WikiPageDto, WikiPage>},
        GoldenCase{"wiki_present_empty.json", answer_of<content::WikiPageDto, WikiPage>},
        GoldenCase{"topic_full.json", topic_answer_of},
        GoldenCase{"topic_sparse.json", topic_answer_of},
        GoldenCase{"topic_present_empty.json", topic_answer_of},
        GoldenCase{"thread_full.json", answer_of<topics::ThreadDto, Thread>},
        GoldenCase{"thread_sparse.json", answer_of<topics::ThreadDto, Thread>},
        GoldenCase{"message_full.json", answer_of<topics::MessageDto, Message>},
        GoldenCase{"message_sparse.json", answer_of<topics::MessageDto, Message>},
        GoldenCase{"message_present_empty.json", answer_of<topics::MessageDto, Message>},
        GoldenCase{"attachment_full.json", answer_of<attachments::AttachmentDto, Attachment>},
        GoldenCase{"attachment_sparse.json", answer_of<attachments::AttachmentDto, Attachment>},
        GoldenCase{"attachment_reference_full.json",
                   answer_of<attachments::AttachmentReferenceDto, AttachmentReference>},
        GoldenCase{"attachment_reference_sparse.json",
                   answer_of<attachments::AttachmentReferenceDto, AttachmentReference>}));

}  // namespace
}  // namespace tessel::dto
