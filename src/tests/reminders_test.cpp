// The reminder commands end to end through the dispatcher against a real temporary data folder
// with a fixed clock and sequential ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/workspace_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::nth_id;
using testing::rejected;
using testing::resolved;

class ReminderCommands : public testing::WorkspaceCommands {
 protected:
  // Sends all six keys, since a missing key is refused while an empty one is accepted. The answer
  // is returned unchecked so that tests can also use this for times that must be refused.
  Answer create(std::string_view trigger, std::string_view message = "Call back",
                std::string_view project = "", std::string_view context_type = "") {
    return call("create_reminder", json{{"projectId", project},
                                        {"nodeId", ""},
                                        {"contextId", ""},
                                        {"contextType", context_type},
                                        {"message", message},
                                        {"triggerAtIso", trigger}}
                                       .dump());
  }

  // For reminders that must succeed. Ids are handed out in sequence, so the first one created in a
  // test is nth_id(1).
  std::string create_id(std::string_view trigger) {
    const Answer answer = create(trigger);
    EXPECT_TRUE(answer.resolved) << answer.text;
    return json::parse(answer.text)["id"];
  }
};

TEST_F(ReminderCommands, CreateLeavesOutEmptyReferencesAndKeepsWordsAsSent) {
  EXPECT_EQ(create("2024-05-02T09:00:00Z"),
            resolved(R"({"id":")" + nth_id(1) +
                     R"(","message":"Call back","triggerAt":"2024-05-02T09:00:00Z",)"
                     R"("dismissed":false,"createdAt":"2024-05-01T10:00:00Z"})"));
  const std::string file = read_data("reminders/" + nth_id(1) + ".json");
  // The empty references are absent from the stored file as well as from the answer.
  for (const char* key : {"projectId", "nodeId", "contextId", "contextType"}) {
    EXPECT_EQ(file.find(key), std::string::npos) << key;
  }
  // The context type is not checked against a set of known words, so "Gadget" is kept. The empty
  // message is kept too, unlike an empty reference.
  EXPECT_EQ(call("create_reminder", R"({"projectId": "p", "nodeId": "n", "contextId": "c",
                                        "contextType": "Gadget", "message": "",
                                        "triggerAtIso": "2024-05-02T09:00:00Z"})"),
            resolved(R"({"id":")" + nth_id(2) +
                     R"(","projectId":"p","nodeId":"n","contextId":"c","contextType":"Gadget",)"
                     R"("message":"","triggerAt":"2024-05-02T09:00:00Z","dismissed":false,)"
                     R"("createdAt":"2024-05-01T10:00:00Z"})"));
  // Four keys are missing here and the refusal names the first of them, contextId.
  EXPECT_EQ(call("create_reminder", R"({"projectId": "p", "nodeId": "n"})"),
            rejected("invalid args `contextId` for command `create_reminder`: command "
                     "create_reminder missing required key contextId"));
}

TEST_F(ReminderCommands, TriggerTimesKeepTheirOffsetAndEveryParseTextIsTheReaders) {
  // Each pair is the time sent and the time answered. Zeros in the fraction are dropped, a
  // one-digit hour is padded, a comma may stand for the decimal point, and an offset is kept
  // instead of being converted to UTC.
  const std::pair<std::string_view, std::string_view> accepted[] = {
      {"2024-05-01T09:00:00.000Z", "2024-05-01T09:00:00Z"},
      {"2024-05-01T09:00:00.5+02:00", "2024-05-01T09:00:00.5+02:00"},
      {"2024-05-01T9:00:00Z", "2024-05-01T09:00:00Z"},
      {"2024-05-01T09:00:00,25Z", "2024-05-01T09:00:00.25Z"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
  };
  for (const auto& [sent, answered] : accepted) {
    const Answer answer = create(sent);
    ASSERT_TRUE(answer.resolved) << sent << ": " << answer.text;
    EXPECT_EQ(json::parse(answer.text)["triggerAt"], answered) << sent;
  }
  constexpr std::string_view kLayout = R"("2006-01-02T15:04:05Z07:00")";
  // A format error quotes the rest of the input from where reading stopped and the layout part
  // wanted there: "2024-05-01T10:00Z" stops at "Z" where ":" should introduce the seconds. Month
  // and day range errors leave the layout out. 29 February is refused for 2023 but accepted above
  // for the leap year 2024.
  const std::pair<std::string_view, std::string> refused[] = {
      {"", R"(parsing time "" as )" + std::string(kLayout) + R"(: cannot parse "" as "2006")"},
      {"2024-05-01 09:00:00Z", R"(parsing time "2024-05-01 09:00:00Z" as )" + std::string(kLayout) +
                                   R"(: cannot parse " 09:00:00Z" as "T")"},
      {"2024-05-01T10:00Z", R"(parsing time "2024-05-01T10:00Z" as )" + std::string(kLayout) +
                                R"(: cannot parse "Z" as ":")"},
      {"2024-05-01T10:00:00", R"(parsing time "2024-05-01T10:00:00" as )" + std::string(kLayout) +
                                  R"(: cannot parse "" as "Z07:00")"},
      {"2024-13-01T00:00:00Z", R"(parsing time "2024-13-01T00:00:00Z": month out of range)"},
      {"2023-02-29T00:00:00Z", R"(parsing time "2023-02-29T00:00:00Z": day out of range)"},
      {"2024-05-01T10:00:00Z ", R"(parsing time "2024-05-01T10:00:00Z ": extra text: " ")"},
  };
  // The list already holds the accepted reminders. Comparing it again after the refusals shows
  // that none of them stored or changed anything.
  const std::string before = ok("list_reminders", "{}");
  for (const auto& [sent, text] : refused) {
    EXPECT_EQ(create(sent), rejected(text)) << sent;
    // The time is read before the reminder is looked up.
    EXPECT_EQ(call("update_reminder",
                   json{{"id", "nobody"}, {"message", ""}, {"triggerAtIso", sent}}.dump()),
              rejected(text))
        << sent;
  }
  EXPECT_EQ(ok("list_reminders", "{}"), before);

  // An offset of 24 hours is refused with a text of another form, so only its ending is compared.
  const Answer answer = create("2024-05-01T10:00:00+24:00");
  EXPECT_FALSE(answer.resolved);
  EXPECT_TRUE(answer.text.ends_with(": time: timezone hour outside of range [0,23]"))
      << answer.text;
  EXPECT_EQ(ok("list_reminders", "{}"), before);
}

TEST_F(ReminderCommands, ListRunsByInstantThenIdDismissedIncluded) {
  EXPECT_EQ(call("list_reminders", "{}"), resolved("[]"));
  // 12:00 at +02:00 and 10:00 UTC are the same instant, so ids 1 and 2 tie and the id decides. The
  // April reminder, id 3, comes first although it was created last and is dismissed, which gives
  // "312".
  create_id("2024-05-01T12:00:00+02:00");
  create_id("2024-05-01T10:00:00Z");
  create_id("2024-04-01T10:00:00Z");
  ok("dismiss_reminder", json{{"id", nth_id(3)}}.dump());
  std::string order;
  for (const json& each : json::parse(ok("list_reminders", "{}"))) {
    // The last character is enough to tell the ids apart while there are fewer than ten reminders.
    order += each["id"].get<std::string>().back();
  }
  EXPECT_EQ(order, "312");
}

TEST_F(ReminderCommands, DismissUpdateAndDeleteKeepWhatTheyDoNotChange) {
  const std::string id = create_id("2024-05-02T09:00:00Z");
  const std::string by_id = json{{"id", id}}.dump();
  EXPECT_EQ(call("dismiss_reminder", by_id), resolved("null"));
  // Dismissing again is not an error, and the same holds for undismissing below.
  EXPECT_EQ(call("dismiss_reminder", by_id), resolved("null"));
  EXPECT_EQ(json::parse(ok("get_reminder", by_id))["dismissed"], true);

  // The clock moves on so that an update which stamped the creation time anew would show in
  // "createdAt".
  set_clock("2024-05-05T00:00:00Z");
  // An update replaces the message, spaces included, and the trigger time. The reminder stays
  // dismissed even though it has a new time.
  EXPECT_EQ(
      call("update_reminder",
           json{{"id", id}, {"message", " later "}, {"triggerAtIso", "2024-05-03T08:00:00-05:00"}}
               .dump()),
      resolved(R"({"id":")" + id +
               R"(","message":" later ","triggerAt":"2024-05-03T08:00:00-05:00",)"
               R"("dismissed":true,"createdAt":"2024-05-01T10:00:00Z"})"));
  EXPECT_EQ(call("undismiss_reminder", by_id), resolved("null"));
  EXPECT_EQ(call("undismiss_reminder", by_id), resolved("null"));
  EXPECT_EQ(json::parse(ok("get_reminder", by_id))["dismissed"], false);

  for (const char* command :
       {"get_reminder", "dismiss_reminder", "undismiss_reminder", "delete_reminder"}) {
    // An id that matches nothing and an id with path parts in it get the same answer from each of
    // these commands.
    EXPECT_EQ(call(command, R"({"id": "nobody"})"), rejected("not found")) << command;
    EXPECT_EQ(call(command, R"({"id": "../settings"})"), rejected("not found")) << command;
  }
  // The time is valid here, so the update gets as far as looking for the reminder.
  EXPECT_EQ(call("update_reminder",
                 R"({"id": "nobody", "message": "", "triggerAtIso": "2024-05-02T09:00:00Z"})"),
            rejected("not found"));

  EXPECT_EQ(call("delete_reminder", by_id), resolved("null"));
  EXPECT_EQ(call("get_reminder", by_id), rejected("not found"));
  // Unlike dismissing, deleting a second time is refused, because the reminder is gone.
  EXPECT_EQ(call("delete_reminder", by_id), rejected("not found"));
}

// A reminder file that cannot be removed is reported rather than answered as removed.
TEST_F(ReminderCommands, ARemovalThatFailsIsReported) {
  const std::string id = create_id("2024-05-02T09:00:00Z");
  const std::string file = data("reminders/" + id + ".json");
  std::filesystem::remove(file);
  // A folder with something in it takes the place of the reminder's file. It cannot be removed as
  // a file or as an empty folder, so the delete fails without relying on permissions, which would
  // not stop a test run as root.
  std::filesystem::create_directories(file + "/inside");
  const Answer answer = call("delete_reminder", json{{"id", id}}.dump());
  EXPECT_FALSE(answer.resolved);
  // Only the path in front is compared, as the rest is the reason given for the failure.
  EXPECT_TRUE(answer.text.starts_with(file + ": ")) << answer.text;
}

}  // namespace
}  // namespace tessel
