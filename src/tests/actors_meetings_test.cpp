// The actor and meeting-note commands through the dispatcher against a real data folder: the
// answers' exact form, the order of the checks, and what a change keeps.
#include <gtest/gtest.h>

#include <string>

#include "support/command_fixture.hpp"

namespace tessel {
namespace {

using testing::Answer;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::sequential_id;
using testing::write_file;

// The expected answers count on the clock standing at this time until a test moves it on.
constexpr const char* kStart = "2024-05-01T10:00:00Z";
constexpr const char* kLater = "2024-05-02T08:30:00Z";

// Gives each test the project p1 and the paths of the record files, so a test can look at the disk
// as well as at the answers.
class ActorAndMeetingCommands : public testing::CommandFixture {
 protected:
  ActorAndMeetingCommands() { make_project("p1"); }
  // Makes an update's time differ from the creation time, so that a kept `createdAt` and a renewed
  // `updatedAt` can be told apart.
  void move_clock_on() { clock_->set(time::GoTime::parse_rfc3339(kLater).value()); }
  // `n` counts the ids handed out in the test, whatever the kind of record. Making p1 uses none of
  // them, so the first record created has number 1.
  std::string actor_file(int n) const { return data("p1/actors/" + sequential_id(n) + ".json"); }
  std::string meeting_file(int n) const {
    return data("p1/meetings/" + sequential_id(n) + ".json");
  }
};

TEST_F(ActorAndMeetingCommands, CreateActorTrimsAndStartsWithEmptyAttributes) {
  // The whole answer is compared as text, so the order of its keys counts too. The name loses its
  // outer spaces, and an empty last name is accepted.
  EXPECT_EQ(call("create_actor", R"({"projectId": "p1", "name": " Ada ", "lastName": ""})"),
            resolved(R"({"id":")" + sequential_id(1) +
                     R"(","projectId":"p1","name":"Ada","lastName":"","attributes":{},)"
                     R"("createdAt":")" +
                     kStart + R"(","updatedAt":")" + kStart + R"("})"));
  // A name of spaces only is empty once trimmed, so it is refused.
  EXPECT_EQ(call("create_actor", R"({"projectId": "p1", "name": "  ", "lastName": "X"})"),
            rejected("name cannot be empty"));
  // Leaving `lastName` out is not the same as sending it empty: the missing key is refused while
  // the arguments are read.
  EXPECT_EQ(call("create_actor", R"({"projectId": "p1", "name": "Bo"})"),
            rejected("invalid args `lastName` for command `create_actor`: command create_actor "
                     "missing required key lastName"));
}

// Capitals come before small letters in byte order: A is 0x41, B is 0x42 and a is 0x61, which
// gives Ada, Bo, ada. The actors are created as Bo, ada, Ada, so a list in order of creation would
// fail.
TEST_F(ActorAndMeetingCommands, ActorsListInByteOrderOfNameAndAnUnknownProjectIsEmpty) {
  for (const char* name : {"Bo", "ada", "Ada"}) {
    ASSERT_TRUE(call("create_actor", std::string(R"({"projectId": "p1", "name": ")") + name +
                                         R"(", "lastName": ""})")
                    .resolved);
  }
  const Answer listed = call("list_actors", R"({"projectId": "p1"})");
  ASSERT_TRUE(listed.resolved) << listed.text;
  // Finds where a name stands in the answer's text; comparing two such positions gives the order
  // of the list.
  const auto at = [&](const char* name) {
    return listed.text.find(std::string(R"("name":")") + name + "\"");
  };
  EXPECT_LT(at("Ada"), at("Bo"));
  EXPECT_LT(at("Bo"), at("ada"));
  // Listing an unknown project is no error, while asking for an unknown actor is.
  EXPECT_EQ(call("list_actors", R"({"projectId": "nobody"})"), resolved("[]"));
  EXPECT_EQ(call("get_actor", R"({"id": "nobody"})"), rejected("not found"));
}

TEST_F(ActorAndMeetingCommands, UpdateActorReplacesTheAttributesAndNeverLeavesThemNull) {
  ASSERT_TRUE(
      call("create_actor", R"({"projectId": "p1", "name": "Ada", "lastName": ""})").resolved);
  // A piece of JSON without braces, joined into the arguments of the calls below.
  const std::string id = R"("id": ")" + sequential_id(1) + "\"";
  move_clock_on();
  EXPECT_EQ(
      call("update_actor",
           "{" + id +
               R"(, "name": "Ada", "lastName": " L ", "attributes": {"role": "lead", "n": 2}})"),
      resolved("null"));
  // The attributes were sent as role, n and come back as n, role, sorted by key. The last name " L
  // " was trimmed, and only `updatedAt` took the later time.
  EXPECT_EQ(
      call("get_actor", "{" + id + "}"),
      resolved(
          R"({"id":")" + sequential_id(1) +
          R"(","projectId":"p1","name":"Ada","lastName":"L","attributes":{"n":2,"role":"lead"},)"
          R"("createdAt":")" +
          kStart + R"(","updatedAt":")" + kLater + R"("})"));
  // Sends just `x`. The check after it fails if `n` or `role` survived, which shows that an update
  // replaces the map and does not merge into it.
  EXPECT_EQ(call("update_actor",
                 "{" + id + R"(, "name": "Ada", "lastName": "", "attributes": {"x": true}})"),
            resolved("null"));
  EXPECT_NE(call("get_actor", "{" + id + "}").text.find(R"("attributes":{"x":true})"),
            std::string::npos);
  // Null and a left-out key both store an empty map.
  for (const char* attributes : {R"(, "attributes": null)", ""}) {
    EXPECT_EQ(
        call("update_actor", "{" + id + R"(, "name": "Ada", "lastName": "")" + attributes + "}"),
        resolved("null"));
    EXPECT_NE(call("get_actor", "{" + id + "}").text.find(R"("attributes":{})"), std::string::npos);
  }
  // An empty array does not pass for an empty map: it is refused by its type.
  EXPECT_EQ(
      call("update_actor", "{" + id + R"(, "name": "Ada", "lastName": "", "attributes": []})"),
      rejected("invalid args `attributes` for command `update_actor`: invalid type: "
               "sequence, expected a map"));
  // The name is checked before the actor is looked up.
  EXPECT_EQ(call("update_actor", R"({"id": "nobody", "name": " ", "lastName": ""})"),
            rejected("name cannot be empty"));
  // With a usable name the same unknown id gets as far as the lookup.
  EXPECT_EQ(call("update_actor", R"({"id": "nobody", "name": "A", "lastName": ""})"),
            rejected("not found"));
}

TEST_F(ActorAndMeetingCommands, AnActorWithNullAttributesIsAnsweredWithNull) {
  // The file is written by hand because the commands don't store a null here: creating starts with
  // an empty map, and updating turns null into one. Reading must still hand the stored null on as
  // it is.
  write_file(data("p1/actors/a1.json"),
             R"({"id": "a1", "projectId": "p1", "name": "Old", "lastName": "", "attributes": null,)"
             R"( "createdAt": "2020-01-01T00:00:00Z", "updatedAt": "2020-01-01T00:00:00Z"})");
  EXPECT_NE(call("get_actor", R"({"id": "a1"})").text.find(R"("attributes":null)"),
            std::string::npos);
}

// Actors and meetings draw their ids from one sequence, so the actor made first has number 1 and
// the meeting number 2. Deleting either a second time answers "not found", so a repeated delete is
// not silently accepted.
TEST_F(ActorAndMeetingCommands, DeletesRemoveTheFileAndRefuseAnUnknownId) {
  ASSERT_TRUE(
      call("create_actor", R"({"projectId": "p1", "name": "Ada", "lastName": ""})").resolved);
  ASSERT_TRUE(
      call("create_meeting", R"({"projectId": "p1", "title": "T", "dateIso": "2024-05-01"})")
          .resolved);
  EXPECT_EQ(call("delete_actor", R"({"id": ")" + sequential_id(1) + "\"}"), resolved("null"));
  EXPECT_EQ(read_file(actor_file(1)), "<missing>");
  EXPECT_EQ(call("delete_actor", R"({"id": ")" + sequential_id(1) + "\"}"), rejected("not found"));
  EXPECT_EQ(call("delete_meeting", R"({"id": ")" + sequential_id(2) + "\"}"), resolved("null"));
  EXPECT_EQ(read_file(meeting_file(2)), "<missing>");
  EXPECT_EQ(call("delete_meeting", R"({"id": ")" + sequential_id(2) + "\"}"),
            rejected("not found"));
}

// The checks run in a fixed order: the date, then the title, then the lookup of the meeting. Each
// call below breaks a later rule as well as the one it expects to hear about, until only the
// unknown id is left.
TEST_F(ActorAndMeetingCommands, MeetingDateIsCheckedBeforeTheTitle) {
  const auto create = [&](std::string_view title, std::string_view date) {
    return call("create_meeting", std::string(R"({"projectId": "p1", "title": ")") +
                                      std::string(title) + R"(", "dateIso": ")" +
                                      std::string(date) + R"("})");
  };
  struct Case {
    const char* date;
    const char* parser_text;
  };
  // 2023 is no leap year, so its 29 February is out of range. "2024-5-1" fails because the month
  // needs two digits, and a full timestamp fails because text is left over after the day.
  for (const Case& c : {
           Case{"2024-02-30", R"(parsing time "2024-02-30": day out of range)"},
           Case{"2023-02-29", R"(parsing time "2023-02-29": day out of range)"},
           Case{"2024-13-01", R"(parsing time "2024-13-01": month out of range)"},
           Case{"2024-05-00", R"(parsing time "2024-05-00": day out of range)"},
           Case{"2024-5-1",
                R"(parsing time "2024-5-1" as "2006-01-02": cannot parse "5-1" as "01")"},
           Case{"2024-05-01T10:00:00Z",
                R"(parsing time "2024-05-01T10:00:00Z": extra text: "T10:00:00Z")"},
       }) {
    // The title is blank in each case, yet the answer speaks of the date, so the date was checked
    // first.
    EXPECT_EQ(create("   ", c.date), rejected(std::string("invalid date \"") + c.date +
                                              "\" (expected YYYY-MM-DD): " + c.parser_text));
  }
  // 29 February exists in 2024, so the date passes and the blank title is reported.
  EXPECT_EQ(create("   ", "2024-02-29"), rejected("title cannot be empty"));
  // `rfind` with position 0 can match only at the start and then returns 0, so this tests the
  // beginning and leaves the parser's own words open.
  EXPECT_EQ(call("update_meeting", R"({"id": "nobody", "title": "", "dateIso": "x"})")
                .text.rfind("invalid date \"x\"", 0),
            0u);
  EXPECT_EQ(call("update_meeting", R"({"id": "nobody", "title": " ", "dateIso": "2024-01-01"})"),
            rejected("title cannot be empty"));
  EXPECT_EQ(call("update_meeting", R"({"id": "nobody", "title": "T", "dateIso": "2024-01-01"})"),
            rejected("not found"));
  // No refused call may leave anything behind, not even the folder for meetings.
  EXPECT_EQ(read_file(data("p1/meetings")), "<missing>");
}

TEST_F(ActorAndMeetingCommands, MeetingsAnswerTheDayAtMidnightUtcAndListNewestFirstWithoutNodes) {
  EXPECT_EQ(call("create_meeting",
                 R"({"projectId": "p1", "title": " Kick-off ", "dateIso": "2024-05-01"})"),
            resolved(R"({"id":")" + sequential_id(1) +
                     R"(","projectId":"p1","title":"Kick-off","date":"2024-05-01T00:00:00Z",)"
                     R"("createdAt":")" +
                     kStart + R"(","updatedAt":")" + kStart + R"("})"));
  ASSERT_TRUE(
      call("create_meeting", R"({"projectId": "p1", "title": "Later", "dateIso": "2024-06-01"})")
          .resolved);
  ASSERT_TRUE(
      call("create_meeting", R"({"projectId": "p1", "title": "Same day", "dateIso": "2024-05-01"})")
          .resolved);
  const Answer listed = call("list_meetings", R"({"projectId": "p1"})");
  ASSERT_TRUE(listed.resolved);
  const auto at = [&](const char* title) {
    return listed.text.find(std::string(R"("title":")") + title + "\"");
  };
  // Later (1 June) comes before the two notes of 1 May. Of those, Kick-off has id 1 and Same day
  // id 3, so the lower id goes first.
  EXPECT_LT(at("Later"), at("Kick-off"));
  EXPECT_LT(at("Kick-off"), at("Same day"));  // same day: by id
  EXPECT_EQ(call("list_meetings", R"({"projectId": "nobody"})"), resolved("[]"));
}

TEST_F(ActorAndMeetingCommands, UpdateMeetingKeepsTheContentNodes) {
  ASSERT_TRUE(
      call("create_meeting", R"({"projectId": "p1", "title": "T", "dateIso": "2024-05-01"})")
          .resolved);
  // Give the note content nodes, one of them a null entry.
  std::string stored = read_file(meeting_file(1));
  const std::string nodes =
      R"("nodes": [null, {"id": "n1", "type": "urn:hd:node:paragraph", "contextId": ")" +
      sequential_id(1) +
      R"(", "contextType": "meeting", "content": null, "position": 0, )"
      R"("createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"}])";
  // Puts the nodes in front of the last closing brace, which must stand at the start of a line.
  // The leading comma is needed because other fields come before.
  stored.insert(stored.rfind("\n}"), ",\n  " + nodes);
  write_file(meeting_file(1), stored);
  const std::string id = R"("id": ")" + sequential_id(1) + "\"";
  const Answer before = call("get_meeting", "{" + id + "}");
  ASSERT_TRUE(before.resolved) << before.text;
  // Makes sure the nodes were really read from the edited file; otherwise the comparison after the
  // update would prove nothing.
  ASSERT_NE(before.text.find(R"("nodes":[null,{"id":"n1")"), std::string::npos) << before.text;

  move_clock_on();
  EXPECT_EQ(call("update_meeting", "{" + id + R"(, "title": " New ", "dateIso": "2024-07-04"})"),
            resolved("null"));
  const Answer after = call("get_meeting", "{" + id + "}");
  EXPECT_NE(after.text.find(R"("title":"New","date":"2024-07-04T00:00:00Z","createdAt":")" +
                            std::string(kStart) + R"(","updatedAt":")" + kLater + "\""),
            std::string::npos)
      << after.text;
  // Compares everything from the nodes to the end of the answer. The renewed `updatedAt` stands
  // before them, so the two tails must be equal to the byte, null entry included.
  EXPECT_EQ(after.text.substr(after.text.find("\"nodes\"")),
            before.text.substr(before.text.find("\"nodes\"")));
  // The note has nodes on disk, so their absence here shows that the list leaves them out.
  EXPECT_EQ(call("list_meetings", R"({"projectId": "p1"})").text.find("\"nodes\""),
            std::string::npos);
}

}  // namespace
}  // namespace tessel
