// The standup commands end to end through the dispatcher against a real temporary data folder
// with a fixed clock (today is 2024-05-01) and sequential ids.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/workspace_commands.hpp"

namespace tessel {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::nth_id;
using testing::rejected;
using testing::resolved;

// Both projects exist before each test body runs. Making them draws no id, so the first standup a
// test creates has nth_id(1) and the second nth_id(2).
class StandupCommands : public testing::WorkspaceCommands {
 protected:
  StandupCommands() {
    make_project("p1");
    make_project("p2");
  }
  Answer create(std::string_view project, std::string_view day) {
    return call("create_standup", json{{"projectId", project}, {"day", day}}.dump());
  }
  Answer get(std::string_view project, std::string_view day) {
    return call("get_standup_day", json{{"projectId", project}, {"day", day}}.dump());
  }
};

TEST_F(StandupCommands, DayRulesRunInTheirOrder) {
  struct Case {
    std::string_view project;
    std::string_view day;
    std::string text;
  };
  // Rows that break two rules show which is checked first: an empty project with "tomorrow" gets
  // the calendar message, and an empty project with 2024-05-02 gets the project message, not the
  // one for future days. Unpadded months and a trailing space count as malformed.
  const Case refused[] = {
      {"p1", "2024-02-30", R"(not a calendar day: "2024-02-30")"},
      {"p1", "2024-2-3", R"(not a calendar day: "2024-2-3")"},
      {"p1", "2024-02-03 ", R"(not a calendar day: "2024-02-03 ")"},
      {"", "tomorrow", R"(not a calendar day: "tomorrow")"},
      {"", "2024-05-02", "a standup belongs to a project"},
      {"p1", "2024-05-02", "2024-05-02 has not happened yet"},
      {"p1", "0999-12-31", "0999-12-31 is not a day a standup can be written for"},
  };
  for (const Case& each : refused) {
    EXPECT_EQ(create(each.project, each.day), rejected(each.text)) << each.day;
  }
  // A lookup applies the first two rules in the same order, but a future or very early day is no
  // error there.
  EXPECT_EQ(get("", "2024-02-30"), rejected(R"(not a calendar day: "2024-02-30")"));
  EXPECT_EQ(get("", "2024-05-01"), rejected("a standup belongs to a project"));

  // The clock's own day is accepted, and nth_id(1) shows that the refused creates above drew no
  // id.
  EXPECT_EQ(create("p1", "2024-05-01"),
            resolved(R"({"id":")" + nth_id(1) +
                     R"(","projectId":"p1","day":"2024-05-01","createdAt":"2024-05-01T10:00:00Z",)"
                     R"("updatedAt":"2024-05-01T10:00:00Z"})"));
  // 2024 is a leap year, and 1000-01-01 directly follows the refused 0999-12-31.
  EXPECT_TRUE(create("p1", "2024-02-29").resolved);
  EXPECT_TRUE(create("p1", "1000-01-01").resolved);

  // A duplicate must leave the first standup's file unchanged byte for byte. Days are taken per
  // project, so p2 can still use this one.
  const std::string stored = read_data("p1/standups/" + nth_id(1) + ".json");
  EXPECT_EQ(create("p1", "2024-05-01"), rejected("already exists"));
  EXPECT_EQ(read_data("p1/standups/" + nth_id(1) + ".json"), stored);
  EXPECT_TRUE(create("p2", "2024-05-01").resolved);
  // Creating reports an id with path parts, whereas lookups answer it like an unknown project,
  // with null or an empty list.
  EXPECT_EQ(create("../p1", "2024-05-01"), rejected(R"(invalid id "../p1")"));
}

TEST_F(StandupCommands, LookupsAnswerNullForADayWithoutAStandup) {
  EXPECT_EQ(get("no-such-project", "2024-05-01"), resolved("null"));
  EXPECT_EQ(get("p1", "3000-01-01"), resolved("null"));
  EXPECT_EQ(get("p1", "0500-01-01"), resolved("null"));
  EXPECT_EQ(get("../x", "2024-05-01"), resolved("null"));
  EXPECT_EQ(call("list_standups", R"({"projectId": "p1"})"), resolved("[]"));
  EXPECT_EQ(call("list_standups", R"({"projectId": "../p1"})"), resolved("[]"));
  EXPECT_EQ(call("list_standups", R"({"projectId": ""})"), resolved("[]"));
  EXPECT_EQ(call("get_standup_day", R"({"projectId": "p1"})"),
            rejected("invalid args `day` for command `get_standup_day`: command get_standup_day "
                     "missing required key day"));
}

TEST_F(StandupCommands, ListIsLatestFirstWithoutNodesAndTheDayCarriesThem) {
  // Created neither in date order nor in its reverse, so that creation order cannot pass for
  // latest first.
  ASSERT_TRUE(create("p1", "2024-04-02").resolved);
  ASSERT_TRUE(create("p1", "2024-04-30").resolved);
  ASSERT_TRUE(create("p1", "2023-12-31").resolved);
  // Content nodes of the second standup, written as the node commands would.
  const std::string file = "p1/standups/" + nth_id(2) + ".json";
  std::string stored = read_data(file);
  // This edit depends on the stored text having createdAt indented by two spaces; without a match,
  // find gives npos and insert throws std::out_of_range.
  stored.insert(stored.find("  \"createdAt\""),
                R"(  "nodes": [{"id": "n1", "type": "urn:hd:node:rich-text", "contextId": ")" +
                    nth_id(2) +
                    R"(", "contextType": "standup", "content": {"nodes": []}, "position": 0, )"
                    R"("createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"}],
)");
  write_data(file, stored);

  const Answer listed = call("list_standups", R"({"projectId": "p1"})");
  ASSERT_TRUE(listed.resolved) << listed.text;
  std::string days;
  for (const json& each : json::parse(listed.text)) days += each["day"].get<std::string>() + " ";
  EXPECT_EQ(days, "2024-04-30 2024-04-02 2023-12-31 ");
  EXPECT_EQ(listed.text.find("\"nodes\""), std::string::npos);

  const Answer day = get("p1", "2024-04-30");
  ASSERT_TRUE(day.resolved) << day.text;
  EXPECT_EQ(json::parse(day.text)["nodes"][0]["id"], "n1");
  // A standup without nodes omits the key instead of carrying an empty array.
  EXPECT_EQ(json::parse(ok("get_standup_day", R"({"projectId": "p1", "day": "2024-04-02"})"))
                .contains("nodes"),
            false);
}

TEST_F(StandupCommands, DeleteFreesTheDay) {
  ASSERT_TRUE(create("p1", "2024-04-30").resolved);
  EXPECT_EQ(call("delete_standup", R"({"id": "nobody"})"), rejected("not found"));
  EXPECT_EQ(call("delete_standup", json{{"id", nth_id(1)}}.dump()), resolved("null"));
  EXPECT_EQ(get("p1", "2024-04-30"), resolved("null"));
  // The day can be used again, but under a new id, so the deleted id stays unknown.
  EXPECT_TRUE(create("p1", "2024-04-30").resolved);
  EXPECT_EQ(call("delete_standup", json{{"id", nth_id(1)}}.dump()), rejected("not found"));
}

TEST_F(StandupCommands, SixteenConcurrentCreatesOfOneDayStoreOne) {
  // One worker per caller, so that no create must wait for another to finish before it starts.
  WorkerPool workers{16};
  std::vector<Answer> answers(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([&, i] {
      // Each thread writes only its own element of a vector sized beforehand, so no lock is
      // needed; the joins come before the answers are read.
      answers[i] = testing::call_json(
          workers, CommandContext{.state = state_.get(), .app = nullptr, .page = nullptr},
          "create_standup", R"({"projectId": "p1", "day": "2024-05-01"})");
    });
  }
  for (std::thread& thread : threads) thread.join();
  int created = 0;
  for (const Answer& answer : answers) {
    if (answer.resolved) {
      ++created;
    } else {
      EXPECT_EQ(answer, rejected("already exists"));
    }
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(json::parse(ok("list_standups", R"({"projectId": "p1"})")).size(), 1u);
}

}  // namespace
}  // namespace tessel
