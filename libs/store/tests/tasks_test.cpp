/*
 * Checks the task store against real files in a temporary folder. The fixture opens one `Tasks`
 * with counting ids and a clock that the tests move by hand, so ids and times can be compared
 * exactly. `put` and `write_file` place files the store did not write; the tests then look at
 * results, at file contents or at what is left in the folder. The order tests work out the
 * expected listing first and ask the store more than once, to cover records read from disk and
 * records already held.
 */
#include "tessel/store/tasks.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {
namespace {

using domain::ChecklistItem;
using domain::Task;
using testing::at;
using testing::exists;
using testing::ids_of;
using testing::read_file_or_missing;
using testing::TempFolder;
using testing::write_file;

// An empty id makes `create` draw one from the id source. Tasks made without a project share `p`,
// so a list by project finds them together.
Task task(std::string id, std::string project_id = "p") {
  Task result;
  result.id = std::move(id);
  result.project_id = std::move(project_id);
  result.title = "title of " + result.id;
  return result;
}

class TasksTest : public ::testing::Test {
 protected:
  // Writes `record` straight to the tasks folder, bypassing the store's rules.
  void put(const Task& record) {
    // The file keeps the position, times and checklist of `record`, which `create` would replace.
    // A failed assertion here ends only `put`, not the test that called it.
    ASSERT_TRUE(
        fs::write_json(file::posix_file_system(), folder_ + "/" + record.id + ".json", record)
            .has_value());
  }

  // Members are built in this order: the folder's path needs `root_`, and `tasks_` needs the path
  // and the sources.
  TempFolder root_;
  testing::Sources sources_;
  std::string folder_ = root_ / "tasks";
  Tasks tasks_ = *Tasks::open(folder_, sources_.clock, sources_.ids, file::posix_file_system());
};

TEST_F(TasksTest, NewTasksArePlacedAfterTheHighestPositionOfAnyProject) {
  // Each new position is the highest one plus 1024, whatever the project: 1024 for `a`, then 2048
  // for `b`.
  const auto first = tasks_.create(task("", "a"));
  const auto second = tasks_.create(task("", "b"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, testing::kFirstId);
  EXPECT_EQ(first->position, 1024);
  EXPECT_EQ(second->position, 2048);

  // The store is already open when this file appears, so `create` has to notice it: 5000 + 1024 =
  // 6024, not 3072.
  Task highest = task("high", "a");
  highest.position = 5000;
  put(highest);
  const auto third = tasks_.create(task("", "b"));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->position, 6024);
  EXPECT_EQ(*tasks_.get_by_id(third->id), *third);
}

TEST_F(TasksTest, CreateWritesTheCanonicalPriorityAnEmptyChecklistAndTheClocksTime) {
  // Only the exact text counts: other case or a leading blank gives `none`, as does an empty text,
  // while `urgent` is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"HIGH", "none"}, {"high", "high"}, {"", "none"}, {" low", "none"}, {"urgent", "urgent"}};
  for (const auto& [given, stored] : cases) {
    Task record = task("t-" + given);
    record.priority = domain::Closed<domain::TaskPriority>(given);
    record.checklist = {ChecklistItem{"c1", "one", false}, ChecklistItem{"c2", "two", true}};
    record.created_at = at(5);
    const auto created = tasks_.create(record);
    ASSERT_TRUE(created) << created.error().display();
    EXPECT_EQ(created->priority.text(), stored) << given;
    EXPECT_TRUE(created->checklist.empty());
    EXPECT_EQ(created->created_at, at(1'700'000'000));
    EXPECT_EQ(created->updated_at, created->created_at);
    EXPECT_EQ(*tasks_.get_by_id(record.id), *created);
  }
}

TEST_F(TasksTest, CreateWithAStoredIdReplacesTheTaskAndCountsItsOldPosition) {
  ASSERT_TRUE(tasks_.create(task("a")));
  // The old file still counts when the highest position is looked up, so this gives 1024 + 1024 =
  // 2048 although the only task is being replaced.
  const auto again = tasks_.create(task("a"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->position, 2048);
  EXPECT_EQ(ids_of(*tasks_.list_all()), std::vector<std::string>{"a"});
}

TEST_F(TasksTest, UpdateKeepsCreationTimePositionAndChecklist) {
  Task stored = task("a");
  stored.position = 3.5;
  stored.created_at = at(10);
  stored.checklist = {ChecklistItem{"c1", "keep me", false}};
  put(stored);

  Task changed = task("a", "other");
  changed.title = "new title";
  changed.priority = domain::Closed<domain::TaskPriority>("Low");
  changed.position = 99;
  changed.created_at = at(20);
  changed.checklist = {};
  changed.depends_on = {"b"};
  sources_.clock->set(at(30));
  const auto updated = tasks_.update(changed);
  ASSERT_TRUE(updated) << updated.error().display();

  // Starts from `changed`, then puts back what an update does not take from its caller: position,
  // creation time and checklist come from the file, the change time from the clock. `Low` becomes
  // `none`, the same rule as in `create`.
  Task expected = changed;
  expected.priority = domain::Closed<domain::TaskPriority>("none");
  expected.position = 3.5;
  expected.created_at = at(10);
  expected.checklist = stored.checklist;
  expected.updated_at = at(30);
  EXPECT_EQ(*updated, expected);
  EXPECT_EQ(*tasks_.get_by_id("a"), expected);
}

TEST_F(TasksTest, UpdateOfAMissingTaskWritesNothing) {
  const auto updated = tasks_.update(task("missing"));
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error(), StoreError::not_found());
  EXPECT_FALSE(exists(folder_ + "/missing.json"));
}

TEST_F(TasksTest, SetPositionsStopsAtItsFirstFailure) {
  put(task("a"));
  put(task("b"));
  const std::string b_before = read_file_or_missing(folder_ + "/b.json");
  sources_.clock->set(at(77));
  // The middle id has no file. The entry before it is written and stays written, and the one after
  // it is not reached: a failing batch is not undone.
  const TaskPosition batch[] = {{"a", -1.5}, {"x", 3}, {"b", 4}};
  EXPECT_EQ(tasks_.set_positions(batch).error(), StoreError::not_found());

  const Task a = *tasks_.get_by_id("a");
  EXPECT_EQ(a.position, -1.5);
  EXPECT_EQ(a.updated_at, at(77));
  // Compared as file text, so even a rewrite with only a new change time would show.
  EXPECT_EQ(read_file_or_missing(folder_ + "/b.json"), b_before);
  EXPECT_FALSE(exists(folder_ + "/x.json"));
  EXPECT_TRUE(tasks_.set_positions({}).has_value());
}

TEST_F(TasksTest, ChecklistEditsRewriteOnlyTheChecklistAndTheChangeTime) {
  Task stored = task("a");
  stored.priority = domain::Closed<domain::TaskPriority>("Odd");  // left as stored
  stored.checklist = {ChecklistItem{"c1", "one", false}};
  put(stored);
  const std::string before = read_file_or_missing(folder_ + "/a.json");

  // The error from the edit reaches the caller as it is, and the file keeps its old bytes.
  const auto failed =
      tasks_.update_checklist("a", [](Checklist) -> std::expected<Checklist, StoreError> {
        return std::unexpected(StoreError::refused(domain::Refusal("no such item")));
      });
  EXPECT_EQ(failed.error().display(), "no such item");
  EXPECT_EQ(read_file_or_missing(folder_ + "/a.json"), before);

  sources_.clock->set(at(40));
  ASSERT_TRUE(
      tasks_.update_checklist("a", [](Checklist items) -> std::expected<Checklist, StoreError> {
        items.push_back(ChecklistItem{"c2", "two", true});
        return items;
      }));
  // Unlike in `update`, the priority is not brought to a canonical text, so the expected task can
  // start from `stored`.
  Task expected = stored;
  expected.checklist.push_back(ChecklistItem{"c2", "two", true});
  expected.updated_at = at(40);
  EXPECT_EQ(*tasks_.get_by_id("a"), expected);

  bool ran = false;
  const auto missing = tasks_.update_checklist(
      "missing", [&](Checklist items) -> std::expected<Checklist, StoreError> {
        ran = true;
        return items;
      });
  EXPECT_EQ(missing.error(), StoreError::not_found());
  EXPECT_FALSE(ran);
}

TEST_F(TasksTest, ListsFilterByProjectAndSortByPositionCreationTimeAndId) {
  Task late = task("c", "p");
  late.position = 1024;
  late.created_at = at(2);
  Task early = task("d", "p");
  early.position = 1024;
  early.created_at = at(1);
  Task tie = task("b", "p");
  tie.position = 1024;
  tie.created_at = at(1);
  Task first = task("z", "p");
  first.position = -0.0;
  Task other = task("a", "q");
  Task no_project = task("e", "");
  // Written in an order unlike the result: `z` comes first by position, `b` and `d` tie at
  // creation time 1 and are settled by id, and `c` follows at time 2.
  for (const Task& each : {late, early, tie, first, other, no_project}) put(each);

  EXPECT_EQ(ids_of(*tasks_.list_by_project("p")), (std::vector<std::string>{"z", "b", "d", "c"}));
  // An empty project id is matched like other text: it selects the task without a project, not the
  // whole folder. Case matters too, so `P` finds nothing.
  EXPECT_EQ(ids_of(*tasks_.list_by_project("")), std::vector<std::string>{"e"});
  EXPECT_TRUE(tasks_.list_by_project("P")->empty());
  EXPECT_EQ(tasks_.list_all()->size(), 6u);
}

TEST_F(TasksTest, HiddenFilesAndFoldersAreIgnoredByListsAndSurvivePurge) {
  put(task("a"));
  write_file(folder_ + "/.hidden.json", "not a task");
  // A folder whose name ends in `.json`, which a check of names alone would take for a record.
  write_file(folder_ + "/sub.json/inside.json", "{}");
  write_file(folder_ + "/notes.txt", "not listed, but purged");
  EXPECT_EQ(ids_of(*tasks_.list_all()), std::vector<std::string>{"a"});

  // Purge goes further than the lists: it removes `notes.txt` as well, but neither the hidden file
  // nor the folder.
  ASSERT_TRUE(tasks_.purge());
  EXPECT_FALSE(exists(folder_ + "/a.json"));
  EXPECT_FALSE(exists(folder_ + "/notes.txt"));
  EXPECT_TRUE(exists(folder_ + "/.hidden.json"));
  EXPECT_TRUE(exists(folder_ + "/sub.json/inside.json"));
}

TEST_F(TasksTest, ADamagedTaskFileFailsStrictListsAndCreatesButNotSingleTaskOperations) {
  put(task("a"));
  // The text breaks off after 7 bytes, where a value has to follow. That is the `byte 7` in the
  // messages below, counted from zero.
  write_file(folder_ + "/b.json", "{\"id\": ");
  const std::string damaged = folder_ + "/b.json: ";
  // `create` is among these because it needs the highest position, and the file it cannot read
  // might hold it.
  for (const auto& failure :
       {tasks_.list_all().error(), tasks_.list_held().error(), tasks_.list_by_project("p").error(),
        tasks_.move_neighbours("a", "", "a").error(), tasks_.create(task("c")).error()}) {
    EXPECT_TRUE(failure.is<StoreError::Decode>());
    EXPECT_TRUE(failure.display().starts_with(damaged)) << failure.display();
  }
  // The clean-ups after a delete list leniently: the readable tasks, the damaged one named.
  ::testing::internal::CaptureStderr();
  // Two lenient listings, so the same line is expected twice. The capture has to start before
  // them.
  const auto blocked = tasks_.list_blocked_by("z");
  const auto readable = tasks_.list_readable_where([](const domain::Task&) { return true; });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "store: passed over a record file that cannot be read: " + damaged +
                "invalid JSON at byte 7: expected a value\n"
                "store: passed over a record file that cannot be read: " +
                damaged + "invalid JSON at byte 7: expected a value\n");
  ASSERT_TRUE(blocked.has_value() && readable.has_value());
  EXPECT_TRUE(blocked->empty());
  ASSERT_EQ(readable->size(), 1U);
  EXPECT_EQ(readable->front().id, "a");
  // The `create` that failed above left no file behind, and the calls on `a` that follow work
  // although `b.json` is still damaged.
  EXPECT_FALSE(exists(folder_ + "/c.json"));
  EXPECT_TRUE(tasks_.get_by_id("a"));
  EXPECT_TRUE(tasks_.update(task("a")));
  EXPECT_TRUE(tasks_.delete_("a"));
}

TEST_F(TasksTest, AMissingFolderFailsListsWhileSingleReadsAnswerNotFound) {
  std::filesystem::remove_all(folder_);
  // A missing folder is an error that names the folder, not an empty list; for a single id it
  // means the same as a missing file.
  EXPECT_EQ(tasks_.list_all().error().display(), folder_ + ": entity not found");
  EXPECT_EQ(tasks_.list_held().error().display(), folder_ + ": entity not found");
  EXPECT_EQ(tasks_.get_by_id("a").error(), StoreError::not_found());
}

TEST_F(TasksTest, IdsThatAreNotOnePathElementNameNoTask) {
  // Lies where `../outside` would lead from the tasks folder. As the file exists, `not_found` for
  // that id has to come from the id being turned down.
  write_file(root_ / "outside.json", "{}");
  for (const std::string id : {"../outside", "a/b", "..", "."}) {
    EXPECT_EQ(tasks_.get_by_id(id).error(), StoreError::not_found()) << id;
    EXPECT_EQ(tasks_.update(task(id)).error(), StoreError::not_found()) << id;
    EXPECT_EQ(tasks_.delete_(id).error(), StoreError::not_found()) << id;
    const TaskPosition move[] = {{id, 1}};
    EXPECT_EQ(tasks_.set_positions(move).error(), StoreError::not_found()) << id;
  }
  // `create` has no missing task to report, so it names the id as invalid instead.
  EXPECT_EQ(tasks_.create(task("../outside")).error().display(), "invalid id \"../outside\"");
  EXPECT_EQ(read_file_or_missing(root_ / "outside.json"), "{}");
}

TEST_F(TasksTest, DeleteRemovesTheFileOnce) {
  put(task("a"));
  EXPECT_TRUE(tasks_.delete_("a"));
  EXPECT_EQ(tasks_.delete_("a").error(), StoreError::not_found());
}

TEST_F(TasksTest, ConcurrentCreatesGetDistinctPositionsAndLoseNoFile) {
  constexpr int kThreads = 8;
  constexpr int kEach = 4;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // The index is captured by value, since `thread` goes on changing while the threads run.
    threads.emplace_back([&, thread] {
      for (int index = 0; index < kEach; ++index) {
        EXPECT_TRUE(tasks_.create(task("", "p" + std::to_string(thread))));
      }
    });
  }
  for (std::thread& each : threads) each.join();

  const auto listed = tasks_.list_all();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), std::size_t{kThreads * kEach});
  // 8 * 4 = 32 creates must give 32 different positions, the highest being 32 * 1024 = 32768. Two
  // creates that read the same highest position would produce a duplicate.
  std::set<double> positions;
  for (const Task& each : *listed) positions.insert(each.position);
  EXPECT_EQ(positions.size(), listed->size());
  EXPECT_EQ(*positions.rbegin(), kThreads * kEach * 1024.0);
}

TEST_F(TasksTest, ListsAndPositionsComeInTheTaskOrderWithEqualTasksInFileNameOrder) {
  // Files named apart from the ids they hold, so that file-name order differs from id order;
  // ties in position, in the instant written in two zones, and tasks equal in every key.
  struct Row {
    std::string_view file;
    std::string_view id;
    double position;
    std::int64_t created;  // seconds
    std::int32_t offset;   // the zone it is written in
  };
  // The expected order is f03, f04, f05, f06, f02, f01, f07, f08. `-0.0` and `0.0` tie, so f03 and
  // f04 keep file order. At 1024, f06 is the earliest, then f02 goes before f01 by id, its offset
  // making no difference, and f07 equals f01 and follows it.
  const Row rows[] = {
      {"f01", "b", 1024, 200, 0}, {"f02", "a", 1024, 200, 3600}, {"f03", "c", -0.0, 900, 0},
      {"f04", "c", 0.0, 900, 0},  {"f05", "a", 512, 500, 0},     {"f06", "a", 1024, 100, 0},
      {"f07", "b", 1024, 200, 0}, {"f08", "d", 2048.5, 50, 0},
  };
  std::vector<Task> expected;
  for (const Row& row : rows) {
    Task record = task(std::string(row.id));
    record.position = row.position;
    record.created_at = clock::GoTime{row.created, 0, row.offset};
    // The title carries the file name, as ids repeat and could not show which file a listed task
    // came from.
    record.title = std::string(row.file);
    ASSERT_TRUE(fs::write_json(file::posix_file_system(),
                               folder_ + "/" + std::string(row.file) + ".json", record)
                    .has_value());
    expected.push_back(std::move(record));
  }
  // The rows are already in file-name order, which has to remain for tasks that tie in each key.
  order::sort_tasks(expected);
  std::vector<std::string> expected_files;
  std::vector<TaskPosition> expected_positions;
  for (const Task& record : expected) {
    expected_files.push_back(record.title);
    expected_positions.push_back({record.id, record.position});
  }

  for (int call = 0; call < 2; ++call) {  // as read, then as held
    const auto listed = tasks_.list_all();
    ASSERT_TRUE(listed.has_value());
    std::vector<std::string> files;
    for (const Task& record : *listed) files.push_back(record.title);
    EXPECT_EQ(files, expected_files);
    EXPECT_EQ(tasks_.list_positions().value(), expected_positions);
    std::vector<std::string> held_files;
    const auto held = tasks_.list_held();
    ASSERT_TRUE(held.has_value());
    for (const HeldTask& record : *held) held_files.push_back(record->title);
    EXPECT_EQ(held_files, expected_files);
  }
}

TEST_F(TasksTest, TheTaskOrderStaysCurrentThroughAFewChangesAndThroughMany) {
  // A hundred tasks, more than a refresh changes in place; then a few changes to a listing of
  // settled files, made in place; then every file edited at once, which orders them again.
  std::map<std::string, double> positions;  // by id
  const auto expected_order = [&] {
    // Position and then id is enough here, as no two tasks share a position when the order is
    // checked.
    std::vector<std::pair<double, std::string>> by_position;
    for (const auto& [id, position] : positions) by_position.emplace_back(position, id);
    std::ranges::sort(by_position);
    std::vector<std::string> ids;
    for (const auto& entry : by_position) ids.push_back(entry.second);
    return ids;
  };
  const auto expect_current = [&](std::string_view step) {
    const auto held = tasks_.list_held();
    ASSERT_TRUE(held.has_value()) << step;
    std::vector<std::string> held_ids;
    for (const HeldTask& record : *held) held_ids.push_back(record->id);
    EXPECT_EQ(held_ids, expected_order()) << step;
    const auto listed_positions = tasks_.list_positions();
    ASSERT_TRUE(listed_positions.has_value()) << step;
    std::vector<std::string> position_ids;
    for (const TaskPosition& entry : *listed_positions) {
      // `at` throws for an id the model does not hold, where `[]` would add it.
      EXPECT_EQ(entry.position, positions.at(entry.id)) << step;
      position_ids.push_back(entry.id);
    }
    EXPECT_EQ(position_ids, expected_order()) << step;
  };
  const auto put_at = [&](const std::string& id, double position) {
    Task record = task(id);
    record.position = position;
    put(record);
    positions[id] = position;
  };

  for (int i = 0; i < 100; ++i) {
    std::string id = std::to_string(1000 + i);  // t000 to t099
    id[0] = 't';
    // 37 and 100 have no common factor, so the positions are the 100 different multiples of 8 from
    // 0 to 792, in an order unlike that of the ids: t001 is at 296, t003 at 88.
    put_at(id, (i * 37 % 100) * 8.0);
  }
  expect_current("as read");
  // Waits twice the cache's settling time, so that the files count as settled in the next listing.
  std::this_thread::sleep_for(std::chrono::nanoseconds(2 * RecordCache<Task>::kSettledNanoseconds));
  expect_current("as held");

  // t005 goes to 3.5, between 0 and 8; t050 moves from 400 to 401.5 and keeps its place; t099 goes
  // to the end.
  const TaskPosition moves[] = {{"t005", 3.5}, {"t050", 401.5}, {"t099", 1000.5}};
  ASSERT_TRUE(tasks_.set_positions(moves).has_value());
  for (const TaskPosition& move : moves) positions[move.id] = move.position;
  for (const std::string id : {"t000", "t042"}) {
    ASSERT_TRUE(tasks_.delete_(id).has_value());
    positions.erase(id);
  }
  // Placed after t099: 1000.5 + 1024 = 2024.5.
  const Task created = tasks_.create(task("")).value();
  positions[created.id] = created.position;
  put_at("t007", -1);
  expect_current("after a few changes");

  double reversed = 0;
  // Positions fall from 0 in id order, so the last id now comes first. `put_at` assigns to keys
  // that already exist, which leaves the loop over the map valid.
  for (const auto& entry : positions) put_at(entry.first, reversed--);
  expect_current("after every task changed");
}

TEST_F(TasksTest, MoveNeighboursAreTheTasksAroundTheDropInTheOrderWithoutTheMovingTask) {
  // a..e at 1024..5120; a second file holding the id "b" further on, and "t1"/"t2" tied with "c"
  // at 3072 but made later, so that they follow it.
  const std::pair<std::string, double> placed[] = {
      {"a", 1024}, {"b", 2048}, {"c", 3072}, {"d", 4096}, {"e", 5120}};
  for (const auto& [id, position] : placed) {
    Task record = task(id);
    record.position = position;
    put(record);
  }
  Task copy = task("b");
  copy.position = 4500;
  ASSERT_TRUE(
      fs::write_json(file::posix_file_system(), folder_ + "/a-copy-of-b.json", copy).has_value());
  for (const std::string id : {"t2", "t1"}) {
    Task tied = task(id);
    tied.position = 3072;
    tied.created_at = at(10);
    put(tied);
  }
  // The order: a 1024, b 2048, c 3072, t1 3072, t2 3072, d 4096, b 4500, e 5120.

  struct Case {
    // An empty `after` or `before` means that this side is not given.
    std::string_view name, moving, after, before;
    MoveNeighbours expected;
  };
  // The moving task is taken out first and the neighbours are read from what is left. Moving `b`
  // after `a` drops both files of `b`, so the next task is `c` at 3072. When `before` stands in
  // front of `after`, `after` decides: with `d` and `a` the result is 4096 and the next position,
  // 4500.
  const Case cases[] = {
      {"between two neighbours", "e", "a", "b", {true, 1024, 2048}},
      {"after only takes the next task", "e", "d", "", {true, 4096, 4500}},
      {"after the last task", "a", "e", "", {true, 5120, std::nullopt}},
      {"before the first task", "e", "", "a", {true, std::nullopt, 1024}},
      {"before only takes the task before it", "e", "", "d", {true, 3072, 4096}},
      {"tasks between the neighbours are skipped", "e", "a", "d", {true, 1024, 4096}},
      {"before above after: the task after `after`", "e", "d", "a", {true, 4096, 4500}},
      {"before equal to after", "e", "c", "c", {true, 3072, 3072}},
      {"the moving task between its neighbours", "c", "b", "t1", {true, 2048, 3072}},
      {"the moving task right after `after`", "b", "a", "", {true, 1024, 3072}},
      {"the moving task right before a `before` it precedes", "c", "", "t1", {true, 2048, 3072}},
      {"the moving task right before `before`", "t2", "", "d", {true, 3072, 4096}},
      {"every file of the moving id is left out", "b", "d", "", {true, 4096, 5120}},
      {"the first file of an id in the order counts", "e", "b", "", {true, 2048, 3072}},
      {"ties follow creation time and id", "e", "t2", "", {true, 3072, 4096}},
      {"no room between tied neighbours", "e", "t1", "t2", {true, 3072, 3072}},
      {"the moving task as its own neighbour", "c", "c", "", {false, std::nullopt, std::nullopt}},
      {"an unknown moving task", "x", "a", "", {false, std::nullopt, std::nullopt}},
      {"an unknown after", "e", "x", "a", {false, std::nullopt, std::nullopt}},
      {"an unknown before", "e", "a", "x", {false, std::nullopt, std::nullopt}},
      {"no neighbour given", "e", "", "", {false, std::nullopt, std::nullopt}},
  };
  for (int call = 0; call < 2; ++call) {  // as read, then as held
    for (const Case& each : cases) {
      const auto found = tasks_.move_neighbours(each.moving, each.after, each.before);
      ASSERT_TRUE(found) << each.name;
      EXPECT_EQ(*found, each.expected) << each.name;
    }
  }
}

TEST_F(TasksTest, TheTasksBlockedByATaskComeInTheTaskOrder) {
  const std::pair<std::string, std::vector<std::string>> blocked[] = {
      {"c", {"x", "a"}}, {"b", {"a"}}, {"d", {"b"}}, {"e", {}}};
  // Positions fall from row to row, c 4096, b 3072, d 2048, e 1024, so the order asked for is the
  // reverse of the order of writing.
  double position = 4096;
  for (const auto& [id, blockers] : blocked) {
    Task record = task(id);
    record.depends_on = blockers;
    record.position = position;
    position -= 1024;
    put(record);
  }
  // `c` names `a` as its second blocker and still counts. `d` is not listed, as it waits for `a`
  // only through `b`.
  EXPECT_EQ(ids_of(*tasks_.list_blocked_by("a")), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ids_of(*tasks_.list_blocked_by("b")), std::vector<std::string>{"d"});
  EXPECT_TRUE(tasks_.list_blocked_by("e")->empty());
}

}  // namespace
}  // namespace tessel::store
