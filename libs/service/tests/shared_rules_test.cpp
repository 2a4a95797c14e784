// The shared case table (tests/data/shared_rules.json) against the backend's own functions. The
// page's tests read the same table, so a rule changed on one side and not on the other fails one
// of the two suites. Task orders and moves go through real task files in a temporary data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/workspace.hpp"
#include "tessel/service/tasks/moves.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/service/trim.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/time/time.hpp"

namespace tessel::service {
namespace {

using nlohmann::json;

// Parsed on the first call and kept for the rest of the run, so the references the tests take into
// it stay valid. Malformed JSON makes `parse` throw, and as a failed static initialisation is
// tried again at the next call, each test that needs the table then fails by itself.
const json& table() {
  static const json parsed =
      json::parse(testing::read_file_or_missing(TESSEL_TEST_DATA_DIR "/shared_rules.json"));
  return parsed;
}

std::string day_text(const time::CivilDate& date) {
  char buffer[16];
  // Zero padding makes the text comparable with the table, so year 999 gives "0999". A date with a
  // four-digit year needs 11 bytes with its terminator, and `snprintf` cuts off whatever exceeds
  // the buffer.
  std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", static_cast<long long>(date.year),
                date.month, date.day);
  return buffer;
}

// Writes one task file per row of `tasks` into the workspace, as the earlier generation wrote them.
void write_tasks(const testing::Workspace& workspace, const json& tasks) {
  for (const json& task : tasks) {
    const std::string id = task.at("id");
    // The library turns this list into an object because each element is a pair that starts with a
    // string. Position and creation time come from the table since the list order is tested on
    // them; the other fields are mere filling.
    const json file = {{"id", id},
                       {"projectId", "p1"},
                       {"priority", "none"},
                       {"title", "Task " + id},
                       {"position", task.at("position")},
                       {"createdAt", task.at("createdAt")},
                       {"updatedAt", task.at("createdAt")}};
    testing::write_file(workspace.folder / ("tasks/" + id + ".json"), file.dump(2));
  }
}

// Returns the bytes of every task file in `tasks`, by id.
std::map<std::string, std::string> files_of(const testing::Workspace& workspace,
                                            const json& tasks) {
  std::map<std::string, std::string> files;
  for (const json& task : tasks) {
    const std::string id = task.at("id");
    files[id] = workspace.file("tasks/" + id + ".json");
  }
  return files;
}

TEST(SharedRules, StoredTimesReadAsTheTableSays) {
  for (const json& row : table().at("instants")) {
    const std::string text = row.at("text");
    SCOPED_TRACE(text);
    const auto read = time::GoTime::parse_rfc3339(text);
    // A row without the "invalid" key counts as a valid time.
    if (row.value("invalid", false)) {
      // The streamed values are evaluated only when the expectation fails, and by then `read` does
      // hold a value to dereference.
      EXPECT_FALSE(read) << read->seconds << " " << read->nanos;
      continue;
    }
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->seconds, row.at("seconds").get<std::int64_t>());
    EXPECT_EQ(read->nanos, row.at("nanos").get<std::uint32_t>());
  }
}

TEST(SharedRules, AStoredTimeHasTheDayWrittenInItsOwnOffset) {
  for (const json& row : table().at("days")) {
    const std::string text = row.at("text");
    SCOPED_TRACE(text);
    const auto read = time::GoTime::parse_rfc3339(text);
    // A null day in the table marks a text that must not parse.
    if (row.at("day").is_null()) {
      EXPECT_FALSE(read) << day_text(read->date());
      continue;
    }
    ASSERT_TRUE(read) << read.error().display();
    // The date is taken in the offset the text carries: 2024-05-01T23:30:00-02:00 belongs to 1
    // May, although it is already 2 May in UTC.
    EXPECT_EQ(day_text(read->date()), row.at("day").get<std::string>());
  }
}

TEST(SharedRules, TextsOrderAsTheStoreSortsNames) {
  for (const json& row : table().at("textOrder")) {
    const std::vector<std::string> expected = row;
    // Listed the other way round, every name with the same id, so the names alone decide.
    std::vector<domain::Status> statuses;
    // Starting from the reverse order means that a sort which did nothing would fail for a row
    // with two or more different names.
    for (auto name = expected.rbegin(); name != expected.rend(); ++name) {
      statuses.push_back({.id = "s", .name = *name});
    }
    store::order::sort_statuses(statuses);
    std::vector<std::string> sorted;
    for (const domain::Status& status : statuses) sorted.push_back(status.name);
    EXPECT_EQ(sorted, expected) << row.dump();
  }
}

TEST(SharedRules, TrimmingTakesUnicodeWhiteSpaceFromBothEnds) {
  for (const json& row : table().at("trim")) {
    SCOPED_TRACE(row.dump());
    EXPECT_EQ(trim_white_space(row.at("text").get<std::string>()),
              row.at("trimmed").get<std::string>());
  }
}

TEST(SharedRules, TasksListInTheTablesOrder) {
  for (const json& row : table().at("taskOrder")) {
    SCOPED_TRACE(row.at("name").get<std::string>());
    // A new workspace for each row keeps the task files of one row out of the next row's list.
    const testing::Workspace workspace;
    write_tasks(workspace, row.at("tasks"));
    const auto listed = workspace.repositories->tasks().list_all();
    ASSERT_TRUE(listed) << listed.error().display();
    std::vector<std::string> order;
    for (const domain::Task& task : *listed) order.push_back(task.id);
    // Only ids are compared, so a failure shows the two orders side by side without the rest of
    // the tasks.
    EXPECT_EQ(order, row.at("order").get<std::vector<std::string>>());
  }
}

// Builds a record of each row with its id and its moment stored in `at`, sorts them with `sort`
// and returns their ids in the order that gives.
template <typename Record, typename Sort>
std::vector<std::string> sorted_ids(const json& rows, time::GoTime Record::*at, Sort sort) {
  // `at` is a pointer to member, which lets one helper fill the date of a deadline or a meeting
  // and the trigger time of a reminder.
  std::vector<Record> records;
  for (const json& row : rows) {
    const auto moment = time::GoTime::parse_rfc3339(row.at("at").get<std::string>());
    // This has to be EXPECT, because ASSERT returns without a value and does not compile in a
    // function that returns one. The `value_or` below lets the helper carry on after a bad row.
    EXPECT_TRUE(moment) << row.dump();
    Record& record = records.emplace_back();
    record.id = row.at("id").get<std::string>();
    record.*at = moment.value_or(time::GoTime{});
  }
  sort(records);
  std::vector<std::string> ids;
  for (const Record& record : records) ids.push_back(record.id);
  return ids;
}

TEST(SharedRules, RecordsListByMomentThenId) {
  for (const json& row : table().at("momentOrder")) {
    SCOPED_TRACE(row.at("name").get<std::string>());
    const json& records = row.at("records");
    const auto oldest_first = row.at("oldestFirst").get<std::vector<std::string>>();
    EXPECT_EQ(sorted_ids(records, &domain::Deadline::date, store::order::sort_deadlines),
              oldest_first);
    EXPECT_EQ(sorted_ids(records, &domain::Reminder::trigger_at, store::order::sort_reminders),
              oldest_first);
    // Newest first has a list of its own in the table. Records with equal moments are therefore
    // checked as written there, and not assumed to be the mirror image of the oldest-first order.
    EXPECT_EQ(sorted_ids(records, &domain::MeetingNote::date, store::order::sort_meetings),
              row.at("newestFirst").get<std::vector<std::string>>());
  }
}

TEST(SharedRules, MovesEndAsTheTableSays) {
  for (const json& row : table().at("moves")) {
    SCOPED_TRACE(row.at("name").get<std::string>());
    // A row names its starting list instead of holding it, so several moves can start from the
    // same tasks.
    const json& tasks = table().at("moveLists").at(row.at("tasks").get<std::string>());
    const testing::Workspace workspace;
    write_tasks(workspace, tasks);
    // Taken after the files are written and before the move, as the reference for the outcomes
    // that must leave them untouched.
    const std::map<std::string, std::string> before = files_of(workspace, tasks);

    const json& move = row.at("move");
    const auto moved =
        TaskService(workspace.services)
            .move_task(move.at("id").get<std::string>(), move.at("afterId").get<std::string>(),
                       move.at("beforeId").get<std::string>());
    const std::string outcome = row.at("outcome");
    if (outcome == "moved") {
      ASSERT_TRUE(moved) << moved.error().display();
      std::map<std::string, double> positions;
      // Counts the tasks whose stored position differs from the one they started with.
      std::size_t changed = 0;
      for (const json& task : tasks) {
        const std::string id = task.at("id");
        positions[id] = workspace.repositories->tasks().get_by_id(id).value().position;
        if (positions[id] != task.at("position").get<double>()) ++changed;
      }
      // The extra parentheses keep the comma in the map type from splitting the macro's arguments.
      // Positions are compared exactly, without a tolerance.
      EXPECT_EQ(positions, (row.at("positions").get<std::map<std::string, double>>()));
      // A plain move gives a new position to the moved task alone, so `changed` is 1 and
      // "renumbered" must be false. If three tasks end with new positions, `changed` is 3 and the
      // row must say true.
      EXPECT_EQ(changed > 1, row.at("renumbered").get<bool>());
    } else if (outcome == "unchanged") {
      EXPECT_TRUE(moved) << moved.error().display();
      // Success without a write: comparing bytes would also reveal a file that was rewritten with
      // only a new time in it.
      EXPECT_EQ(files_of(workspace, tasks), before);
    } else if (outcome == "missing") {
      ASSERT_FALSE(moved);
      EXPECT_EQ(moved.error().display(), "not found");
      // A move that fails on an unknown id must not have altered a single listed task on the way.
      EXPECT_EQ(files_of(workspace, tasks), before);
    } else {
      // Asserting the last outcome word makes a misspelt or new word in the table fail here
      // instead of passing for one of the known cases.
      ASSERT_EQ(outcome, "no-room");
      ASSERT_FALSE(moved);
      EXPECT_EQ(moved.error().display(),
                "move: no room between the neighbours even after renumbering");
    }
  }
}

TEST(SharedRules, RenumberingSpreadsTasksOneStepApartPastTheLast) {
  for (const json& row : table().at("renumber")) {
    SCOPED_TRACE(row.dump());
    std::vector<store::TaskPosition> tasks;
    for (const json& position : row.at("positions")) {
      // The ids come from the size before the push, so the positions become t0, t1, t2 and so on,
      // in table order.
      tasks.push_back({"t" + std::to_string(tasks.size()), position.get<double>()});
    }
    // The new positions are written into `tasks` itself. The return value is dropped openly, as
    // only the spread matters here.
    static_cast<void>(tasks::renumber(tasks));
    std::vector<double> spread;
    for (const store::TaskPosition& task : tasks) spread.push_back(task.position);
    EXPECT_EQ(spread, row.at("spread").get<std::vector<double>>());
  }
}

}  // namespace
}  // namespace tessel::service
