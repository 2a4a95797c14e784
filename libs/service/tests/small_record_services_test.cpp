/*
 * Checks the services for meetings, standups, actors and reminders, each test on a workspace of
 * its own with a clock the test can set. The calls go through a service, and the outcome is read
 * back through that service or from the stored file. Trimming, refusal of blank names and error
 * texts are compared across creates and updates, along with what an update keeps, replaces or
 * clears.
 */
#include <gtest/gtest.h>

#include "support/workspace.hpp"
#include "tessel/service/actors.hpp"
#include "tessel/service/meetings.hpp"
#include "tessel/service/reminders.hpp"
#include "tessel/service/standups.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {
namespace {

using testing::at;
using testing::kFirstId;
using testing::Workspace;

// Takes any result type that converts to bool and has an error with `display()`. An unexpected
// success yields "succeeded", so it shows up as a mismatch in the comparison instead of reading an
// error that is not there.
std::string error_text(const auto& result) {
  return result ? "succeeded" : result.error().display();
}

// `value()` throws on text that does not parse, so a mistyped time fails the test at once. The
// same holds for `day` below.
GoTime parsed(const char* text) { return GoTime::parse_rfc3339(text).value(); }

domain::Day day(const char* text) { return domain::Day::parse(text).value(); }

TEST(MeetingService, TitlesAreTrimmedAndUpdatesKeepTheRest) {
  Workspace workspace;
  workspace.add_project("p1");
  MeetingService meetings(workspace.services);
  EXPECT_EQ(error_text(meetings.create("p1", "  ", at(1))), "title cannot be empty");
  const domain::MeetingNote note =
      meetings.create("p1", "  Kick-off  ", parsed("2024-05-01T10:00:00+02:00")).value();
  EXPECT_EQ(note.title, "Kick-off");
  // The refused create above used up no id, so this note still gets the first one.
  EXPECT_EQ(note.id, kFirstId);
  EXPECT_TRUE(note.nodes.empty());

  // Both the id and the title are wrong here, and the title is the one reported: it is checked
  // before the note is looked up.
  EXPECT_EQ(error_text(meetings.update("missing", " ", at(1))), "title cannot be empty");
  EXPECT_EQ(error_text(meetings.update("missing", "x", at(1))), "not found");
  // The clock moves on so that the time of the update can be told from the time of creation, which
  // must stay as it was.
  workspace.clock->set(at(1'900'000'000));
  ASSERT_TRUE(meetings.update(note.id, " Retro ", at(5)));
  const domain::MeetingNote updated = meetings.get_by_id(note.id).value();
  EXPECT_EQ(updated.title, "Retro");
  EXPECT_EQ(updated.date, at(5));
  EXPECT_EQ(updated.created_at, note.created_at);
  EXPECT_EQ(updated.updated_at, at(1'900'000'000));
  EXPECT_EQ(meetings.list_by_project("p1").value().size(), 1u);
  ASSERT_TRUE(meetings.delete_(note.id));
  EXPECT_EQ(error_text(meetings.get_by_id(note.id)), "not found");
}

TEST(StandupService, DaysRunFromTheYear1000UpToTodayByTheClock) {
  Workspace workspace;
  workspace.add_project("p1");
  workspace.add_project("p2");
  // 2024-05-01T23:30:00-02:00 is already 2 May in UTC; the standup's today is 1 May.
  workspace.clock->set(parsed("2024-05-01T23:30:00-02:00"));
  StandupService standups(workspace.services);

  const domain::Standup today = standups.create("p1", day("2024-05-01")).value();
  EXPECT_EQ(today.day, day("2024-05-01"));
  // The day is compared in the offset of the clock. In UTC, 23:30 plus two hours is 01:30 on 2
  // May, and this create would pass.
  EXPECT_EQ(error_text(standups.create("p1", day("2024-05-02"))),
            "2024-05-02 has not happened yet");
  // This day and the 1000-01-01 below are neighbours, so together they fix the lower limit
  // exactly, with the first day of the year 1000 included.
  EXPECT_EQ(error_text(standups.create("p1", day("0999-12-31"))),
            "0999-12-31 is not a day a standup can be written for");
  EXPECT_TRUE(standups.create("p1", day("1000-01-01")));
  // One standup per project and day: the same day is refused for p1 and accepted for p2 in the
  // next line.
  EXPECT_EQ(error_text(standups.create("p1", day("2024-05-01"))), "already exists");
  EXPECT_TRUE(standups.create("p2", day("2024-05-01")));
  EXPECT_EQ(error_text(standups.create("", day("2024-05-01"))), "a standup belongs to a project");

  EXPECT_EQ(standups.day("p1", day("2024-05-01"))->id, today.id);
  EXPECT_EQ(error_text(standups.day("p1", day("2024-04-30"))), "not found");
  EXPECT_EQ(error_text(standups.day("", day("2024-05-01"))), "a standup belongs to a project");
  // The two are today's and the one of 1000-01-01. The refused creates left nothing behind, and
  // the standup of p2 is not counted.
  EXPECT_EQ(standups.list("p1").value().size(), 2u);
  ASSERT_TRUE(standups.delete_(today.id));
  EXPECT_EQ(error_text(standups.delete_(today.id)), "not found");
}

TEST(ActorService, AttributesAreAlwaysPresent) {
  Workspace workspace;
  workspace.add_project("p1");
  ActorService actors(workspace.services);
  EXPECT_EQ(error_text(actors.create("p1", " ", "x")), "name cannot be empty");
  // A last name of nothing but spaces is accepted, whereas a first name like that is refused
  // above.
  const domain::Actor ada = actors.create("p1", " Ada ", "   ").value();
  EXPECT_EQ(ada.name, "Ada");
  EXPECT_EQ(ada.last_name, "");
  EXPECT_EQ(ada.attributes, domain::AttributeMap{});
  // An actor made without attributes still has the key in its file, with an empty object. The
  // search includes the space after the colon, so it depends on the layout of the written JSON
  // too.
  EXPECT_NE(workspace.file("p1/actors/" + ada.id + ".json").find("\"attributes\": {}"),
            std::string::npos);

  const domain::AttributeMap role = {{"role", gocompat::json::GoAny::string("lead")}};
  ASSERT_TRUE(actors.update(ada.id, "Ada", " Lovelace ", role));
  EXPECT_EQ(actors.get_by_id(ada.id)->attributes, role);
  EXPECT_EQ(actors.get_by_id(ada.id)->last_name, "Lovelace");
  // Passing no attributes clears them: the role set just before is gone afterwards, not kept.
  ASSERT_TRUE(actors.update(ada.id, "Ada", "", std::nullopt));
  EXPECT_EQ(actors.get_by_id(ada.id)->attributes, domain::AttributeMap{});

  // A tab counts as white space too, so this name is blank and the update is refused.
  EXPECT_EQ(error_text(actors.update(ada.id, "\t", "", role)), "name cannot be empty");
  EXPECT_EQ(error_text(actors.update("missing", "A", "", role)), "not found");
  EXPECT_EQ(actors.list_by_project("p1").value().size(), 1u);
  ASSERT_TRUE(actors.delete_(ada.id));
}

TEST(ReminderService, ANewReminderKeepsAbsentReferencesAbsent) {
  Workspace workspace;
  ReminderService reminders(workspace.services);
  const domain::Reminder plain = reminders.create({}, "", at(100)).value();
  EXPECT_EQ(plain.id, kFirstId);
  EXPECT_EQ(plain.id.size(), 36u);
  EXPECT_EQ(plain.project_id, std::nullopt);
  EXPECT_EQ(plain.node_id, std::nullopt);
  EXPECT_EQ(plain.context_id, std::nullopt);
  EXPECT_EQ(plain.context_type, std::nullopt);
  EXPECT_FALSE(plain.dismissed);
  EXPECT_EQ(plain.created_at, workspace.clock->now());
  // Looking for the bare key shows that an absent reference is left out of the file altogether; a
  // key written with null would be found.
  const std::string stored = workspace.file("reminders/" + plain.id + ".json");
  EXPECT_EQ(stored.find("projectId"), std::string::npos);
  EXPECT_EQ(stored.find("contextType"), std::string::npos);

  // No project is added in this test, yet the reminder is accepted, so its references are stored
  // without being looked up.
  const domain::Reminder tied =
      reminders.create({"p1", "n1", "t1", "not a context word"}, "  call  ", at(50)).value();
  // Unlike meeting titles and actor names, the message keeps its surrounding spaces.
  EXPECT_EQ(tied.message, "  call  ");
  // An unknown context word is neither refused nor replaced, and its text comes back as it was
  // given.
  EXPECT_EQ(tied.context_type->text(), "not a context word");

  // The first reminder moves from moment 100 to 10 and so passes the other one at 50. That is why
  // it leads the list below.
  ASSERT_TRUE(reminders.update(plain.id, "later", at(10)));
  ASSERT_TRUE(reminders.dismiss(plain.id));
  EXPECT_TRUE(reminders.get_by_id(plain.id)->dismissed);
  ASSERT_TRUE(reminders.undismiss(plain.id));
  const auto listed = reminders.list_all().value();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].message, "later");
  // `undismiss` has to take back what `dismiss` stored, and the list must show the later state.
  EXPECT_FALSE(listed[0].dismissed);
  ASSERT_TRUE(reminders.delete_(plain.id));
  EXPECT_EQ(error_text(reminders.dismiss(plain.id)), "not found");
}

}  // namespace
}  // namespace tessel::service
