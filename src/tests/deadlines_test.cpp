// The deadline commands end to end through the dispatcher against a real temporary data folder
// with a fixed clock and sequential ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/workspace_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::nth_id;
using testing::rejected;
using testing::resolved;

// The two projects are made without using up a sequential id, so the first deadline a test creates
// has nth_id(1), the next nth_id(2), and so on.
class DeadlineCommands : public testing::WorkspaceCommands {
 protected:
  DeadlineCommands() {
    make_project("p1");
    make_project("p2");
  }
  testing::Answer create(std::string_view project, std::string_view date,
                         std::string_view name = "Ship") {
    // The arguments are built as JSON values and then dumped, so a test may pass a project or date
    // with any characters without escaping them.
    return call("create_deadline",
                json{{"projectId", project}, {"name", name}, {"dateIso", date}, {"description", ""}}
                    .dump());
  }

  // For tests that need the deadline to exist. A refused creation is recorded as a failure with
  // its text before the id is read.
  std::string create_id(std::string_view project, std::string_view date) {
    const testing::Answer answer = create(project, date);
    EXPECT_TRUE(answer.resolved) << answer.text;
    return json::parse(answer.text)["id"];
  }
};

TEST_F(DeadlineCommands, CreateAnswersTheDeadlineWithItsDateInEveryForm) {
  EXPECT_EQ(create("p1", "2025-03-01"),
            resolved(R"({"id":")" + nth_id(1) +
                     R"(","projectId":"p1","name":"Ship","date":"2025-03-01T00:00:00Z",)"
                     R"("description":"","done":false,"createdAt":"2024-05-01T10:00:00Z"})"));
  // The record file must hold the full timestamp too, not the bare day that was sent.
  EXPECT_NE(read_data("p1/deadlines/" + nth_id(1) + ".json").find("2025-03-01T00:00:00Z"),
            std::string::npos);
  // Each pair is the date sent and the date answered. The offset is kept and not converted to UTC,
  // zeros at the end of a fraction are dropped (.000 vanishes, .25 stays), a one-digit hour is
  // padded, a decimal comma becomes a point, and a bare day becomes midnight UTC.
  const std::pair<std::string_view, std::string_view> forms[] = {
      {"2025-03-01T17:30:00+01:00", "2025-03-01T17:30:00+01:00"},
      {"2025-03-01T17:30:00.000Z", "2025-03-01T17:30:00Z"},
      {"2025-03-01T17:30:00.25Z", "2025-03-01T17:30:00.25Z"},
      {"2025-03-01T9:05:00Z", "2025-03-01T09:05:00Z"},
      {"2025-03-01T09:05:00,5Z", "2025-03-01T09:05:00.5Z"},
      {"2024-02-29", "2024-02-29T00:00:00Z"},
  };
  for (const auto& [sent, answered] : forms) {
    const testing::Answer answer = create("p1", sent);
    ASSERT_TRUE(answer.resolved) << sent << ": " << answer.text;
    EXPECT_EQ(json::parse(answer.text)["date"], answered) << sent;
  }
}

TEST_F(DeadlineCommands, DatesThatDoNotReadAreRefusedWithTheDayReadersText) {
  // A refusal quotes the text left where reading stopped and the layout part expected there: in
  // 2025-3-01 the year and dash are read, then "3-01" does not start with a two-digit month. A
  // timestamp without a zone is no full timestamp, so it is read as a day and everything after the
  // tenth character is extra text. 2025-02-29 is out of range, while the leap day of 2024 is
  // accepted above.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"(parsing time "" as "2006-01-02": cannot parse "" as "2006")"},
      {"03/01/2025",
       R"(parsing time "03/01/2025" as "2006-01-02": cannot parse "03/01/2025" as "2006")"},
      {"2025/03/01", R"(parsing time "2025/03/01" as "2006-01-02": cannot parse "/03/01" as "-")"},
      {"2025-3-01", R"(parsing time "2025-3-01" as "2006-01-02": cannot parse "3-01" as "01")"},
      {"2025-13-01", R"(parsing time "2025-13-01": month out of range)"},
      {"2025-02-29", R"(parsing time "2025-02-29": day out of range)"},
      {"2025-03-01T17:30", R"(parsing time "2025-03-01T17:30": extra text: "T17:30")"},
      {"2025-03-01T17:30:00", R"(parsing time "2025-03-01T17:30:00": extra text: "T17:30:00")"},
  };
  for (const auto& [date, text] : cases) {
    EXPECT_EQ(create("p1", date), rejected(std::string(text))) << date;
    // The date is read before the project id is looked at.
    EXPECT_EQ(create("", date), rejected(std::string(text))) << date;
  }
  // A refused creation must not even leave the folder for deadlines behind.
  EXPECT_FALSE(std::filesystem::exists(data("p1/deadlines")));
  EXPECT_EQ(call("list_all_deadlines", "{}"), resolved("[]"));
}

TEST_F(DeadlineCommands, ADeadlineIsFiledOnlyInAProjectThatExists) {
  // A folder that is no project (or no folder at all) receives nothing: no listing would show it.
  write_data("settings.json", "{}");
  for (std::string_view project : {"no-such-project", "tasks", "settings.json"}) {
    EXPECT_EQ(create(project, "2025-03-01"), rejected("not found")) << project;
  }
  EXPECT_FALSE(std::filesystem::exists(data("no-such-project")));
  EXPECT_FALSE(std::filesystem::exists(data("tasks/deadlines")));
  EXPECT_EQ(call("list_all_deadlines", "{}"), resolved("[]"));

  // The empty id, or one that is no single folder name, writes nothing.
  EXPECT_EQ(create("", "2025-03-01"), rejected(R"(invalid id "")"));
  EXPECT_EQ(create("..", "2025-03-01"), rejected(R"(invalid id "..")"));
  EXPECT_EQ(create("a/b", "2025-03-01"), rejected(R"(invalid id "a/b")"));
  EXPECT_FALSE(std::filesystem::exists(data("deadlines")));
  EXPECT_FALSE(std::filesystem::exists(data("a")));
  // Listing is more lenient than creating: an empty or unknown project id gives an empty list, not
  // an error.
  EXPECT_EQ(call("list_deadlines", R"({"projectId": ""})"), resolved("[]"));
  EXPECT_EQ(call("list_deadlines", R"({"projectId": "empty"})"), resolved("[]"));
  // An update looks for an existing deadline, so an id that could not be a file name is simply not
  // found, where a create calls such a project id invalid.
  EXPECT_EQ(call("update_deadline", R"({"id": "../x", "name": "", "dateIso": "2025-03-01",
                                        "description": ""})"),
            rejected("not found"));

  // A zone offset of 24 hours reads but cannot be written.
  const testing::Answer answer = create("p1", "2025-03-01T10:00:00+24:00");
  EXPECT_FALSE(answer.resolved);
  // The failure comes while the record is being written, so other text stands before the reason
  // and only the ending is compared.
  EXPECT_TRUE(answer.text.ends_with(": time: timezone hour outside of range [0,23]"))
      << answer.text;
  // The folder may already have been made when the write fails, so both no folder and an empty one
  // pass; a partly written record does not.
  EXPECT_TRUE(!std::filesystem::exists(data("p1/deadlines")) ||
              std::filesystem::is_empty(data("p1/deadlines")));
}

TEST_F(DeadlineCommands, UpdateKeepsFlagProjectAndCreationAndLooksTheDeadlineUpFirst) {
  const std::string id = create_id("p1", "2025-03-01");
  // With the clock moved on, an update that set the creation time anew would show June instead of
  // May.
  set_clock("2024-06-01T00:00:00Z");
  const std::string done = R"({"id":")" + id + R"(","done":true})";
  // Sending the same flag twice must give the same answer: the command sets the value and does not
  // toggle it.
  EXPECT_EQ(call("set_deadline_done", done), call("set_deadline_done", done));
  EXPECT_EQ(json::parse(ok("set_deadline_done", done))["done"], true);

  // The name keeps its outer spaces, and the flag set before stays true although the update does
  // not send one.
  EXPECT_EQ(
      call("update_deadline", json{{"id", id},
                                   {"name", " Launch "},
                                   {"dateIso", "2025-04-01T12:00:00+02:00"},
                                   {"description", "all of it"}}
                                  .dump()),
      resolved(R"({"id":")" + id +
               R"(","projectId":"p1","name":" Launch ","date":"2025-04-01T12:00:00+02:00",)"
               R"("description":"all of it","done":true,"createdAt":"2024-05-01T10:00:00Z"})"));
  // Taken before the failing update and compared byte for byte after it, to show that a refused
  // date leaves the record as it was.
  const std::string stored = read_data("p1/deadlines/" + id + ".json");
  EXPECT_EQ(call("update_deadline",
                 json{{"id", id}, {"name", "x"}, {"dateIso", "soon"}, {"description", ""}}.dump()),
            rejected(R"(parsing time "soon" as "2006-01-02": cannot parse "soon" as "2006")"));
  EXPECT_EQ(read_data("p1/deadlines/" + id + ".json"), stored);
  // Both the id and the date are bad here, and the id wins. This is the reverse of a create, which
  // reads the date before it looks at the project.
  EXPECT_EQ(call("update_deadline",
                 R"({"id": "nobody", "name": "x", "dateIso": "soon", "description": ""})"),
            rejected("not found"));
  EXPECT_EQ(call("set_deadline_done", R"({"id": "nobody", "done": false})"), rejected("not found"));
  EXPECT_EQ(call("set_deadline_done", json{{"id", id}, {"done", "yes"}}.dump()),
            rejected("invalid args `done` for command `set_deadline_done`: invalid type: string "
                     "\"yes\", expected a boolean"));
}

TEST_F(DeadlineCommands, ListsRunEarliestFirstAndEqualInstantsByIdAcrossProjects) {
  // 12:00 at +02:00 is 10:00 UTC. Compared as text, the next deadline would come before this one,
  // so the test tells an order by instant from an order by text.
  create_id("p2", "2025-05-01T12:00:00+02:00");  // the same instant as the next one
  create_id("p1", "2025-05-01T10:00:00Z");
  create_id("p1", "2025-01-01");
  // Joins the last character of each id, which is its number as long as a test makes fewer than
  // ten records.
  const auto ids = [](const std::string& answer) {
    std::string all;
    for (const json& each : json::parse(answer)) all += each["id"].get<std::string>().back();
    return all;
  };
  // The third deadline is the earliest; the first and second fall on one instant and follow by id,
  // although they belong to different projects.
  EXPECT_EQ(ids(ok("list_all_deadlines", "{}")), "312");
  EXPECT_EQ(ids(ok("list_deadlines", R"({"projectId": "p1"})")), "32");
}

TEST_F(DeadlineCommands, DeleteClearsTheReferencesOfTasksAndOfItsProject) {
  ok("create_project", R"({"name": "Launch"})");
  // The project is the first record made in this test, so it holds the first id and the deadline
  // gets a later one.
  const std::string project = nth_id(1);
  const std::string id = create_id(project, "2025-03-01");
  const std::string task = json::parse(
      ok("create_task",
         json{{"projectId", project}, {"title", "t"}, {"startNow", false}}.dump()))["id"];
  ok("set_task_deadline", json{{"id", task}, {"deadlineId", id}}.dump());
  ok("set_project_deadline", json{{"id", project}, {"deadlineId", id}}.dump());

  // The task and the project both point at the deadline at this moment, and both stored records
  // must lose the key altogether, not keep it with an empty value.
  EXPECT_EQ(call("delete_deadline", json{{"id", id}}.dump()), resolved("null"));
  EXPECT_EQ(read_data("tasks/" + task + ".json").find("deadlineId"), std::string::npos);
  EXPECT_EQ(read_data(project + "/project.json").find("deadlineId"), std::string::npos);
  EXPECT_EQ(call("delete_deadline", json{{"id", id}}.dump()), rejected("not found"));
  EXPECT_EQ(call("list_deadlines", json{{"projectId", project}}.dump()), resolved("[]"));
}

// A deadline file that cannot be removed is reported, and its tasks keep their reference.
TEST_F(DeadlineCommands, ARemovalThatFailsIsReportedAndTheReferencesStay) {
  const std::string id = create_id("p1", "2025-03-01");
  const std::string task = json::parse(ok(
      "create_task", json{{"projectId", "p1"}, {"title", "t"}, {"startNow", false}}.dump()))["id"];
  ok("set_task_deadline", json{{"id", task}, {"deadlineId", id}}.dump());
  // A folder in place of the record file cannot be removed as a file.
  const std::string file = data("p1/deadlines/" + id + ".json");
  std::filesystem::remove(file);
  // The folder inside keeps the outer one from being empty; an empty folder could be removed by a
  // call that takes files and folders alike.
  std::filesystem::create_directories(file + "/inside");

  const testing::Answer answer = call("delete_deadline", json{{"id", id}}.dump());
  EXPECT_FALSE(answer.resolved);
  EXPECT_TRUE(answer.text.starts_with(file + ": ")) << answer.text;
  // The reference is still stored because the record file is removed before any task is changed.
  // In the other order a failed removal would leave a deadline that its tasks had already lost.
  EXPECT_NE(read_data("tasks/" + task + ".json").find(R"("deadlineId": ")" + id),
            std::string::npos);
}

}  // namespace
}  // namespace tessel
