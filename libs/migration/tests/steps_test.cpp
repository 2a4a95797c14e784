// Each step on a small data folder: the files it leaves, byte for byte, for the cases that tell
// the rules apart.
#include "tessel/migration/steps.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "shared/data_folder.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"

namespace tessel::migration {
namespace {

using store::testing::make_folder;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using Files = std::map<std::string, std::string>;

// Gives each test an empty data folder, a context over it and ids that start afresh. A test lays
// out files with put, runs one step, then compares either the whole folder or single files.
class StepsTest : public ::testing::Test {
 protected:
  // Adds to what is already there, so a test can call it again after a step has run.
  void put(const Files& files) {
    for (const auto& [path, content] : files) write_file(data_ / path, content);
  }
  // Comparing the whole map also catches files a step should not have left; empty folders do not
  // show up in it.
  Files files() const { return testing::files_of(data_.path()); }
  std::string file(std::string_view path) const { return read_file_or_missing(data_ / path); }

  TempFolder data_;
  // Built from data_, which therefore has to be declared first. The empty optional means there is
  // no settings file.
  Context context_{data_.path(), std::nullopt, &file::posix_file_system()};
  ids::SequentialIds ids_;
};

// Files directly in a project's reminders folder move, hidden ones included, while the subfolder x
// stays where it is. Both projects hold same.json with equal bytes, so one copy survives. The two
// r.json differ: p1's takes the name and p2's stays in its old place rather than being
// overwritten. The tasks folder is not treated as a project.
TEST_F(StepsTest, RemindersMoveIntoOneFolderWithoutReplacingEachOther) {
  put({{"p1/reminders/a.json", "A"},
       {"p1/reminders/.hidden", "H"},
       {"p1/reminders/x/inner.json", "X"},
       {"p1/reminders/same.json", "S"},
       {"p2/reminders/same.json", "S"},
       {"p1/reminders/r.json", "from p1"},
       {"p2/reminders/r.json", "from p2"},
       {"reminders/old.json", "old"},
       {"tasks/reminders/t.json", "never looked into"}});
  ASSERT_TRUE(reminders_flat::reminders_flat(context_).has_value());
  EXPECT_EQ(files(), (Files{{"p1/reminders/x/inner.json", "X"},
                            {"p2/reminders/r.json", "from p2"},
                            {"reminders/.hidden", "H"},
                            {"reminders/a.json", "A"},
                            {"reminders/old.json", "old"},
                            {"reminders/r.json", "from p1"},
                            {"reminders/same.json", "S"},
                            {"tasks/reminders/t.json", "never looked into"}}));
}

TEST_F(StepsTest, RemindersStepOnlyMakesTheFolderWhenThereIsNothingToMove) {
  make_folder(data_ / "p1/wiki");
  ASSERT_TRUE(reminders_flat::reminders_flat(context_).has_value());
  // Asked of the file system directly, because files() would not show an empty folder.
  EXPECT_TRUE(std::filesystem::is_directory(data_ / "reminders"));
}

// The kind must match exactly: "Task-started" with a capital, the number 3 and a file holding null
// all survive. The hidden file and the text file are not JSON, so the step would fail if it tried
// to decode them.
TEST_F(StepsTest, ActivityPruneDeletesOnlyTheDerivedKinds) {
  put({{"activity/1.json", R"({"kind": "task-started"})"},
       {"activity/2.json", R"({"kind": "Task-started"})"},
       {"activity/3.json", R"({"kind": "note-added"})"},
       {"activity/4.json", R"({"kind": 3})"},
       {"activity/5.json", "null"},
       {"activity/.x.json", "not read"},
       {"activity/notes.txt", "not read"}});
  ASSERT_TRUE(activity_prune::activity_prune(context_).has_value());
  // Despite its name this is what the step left on disk: seven files were written and one was
  // deleted, hence six.
  Files expected = files();
  EXPECT_EQ(expected.count("activity/1.json"), 0u);
  EXPECT_EQ(expected.size(), 6u);

  // The broken 9.json makes the step fail with a decode error, yet 0.json is gone all the same: a
  // failing step does not put back what it has already deleted.
  put({{"activity/0.json", R"({"kind": "topic-created"})"}, {"activity/9.json", "{"}});
  const auto failed = activity_prune::activity_prune(context_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().is<Error::Decode>());
  EXPECT_EQ(files().count("activity/0.json"), 0u);
}

struct TaskCase {
  std::string before;
  std::string after;  // "same" when the file keeps its bytes
};

// Writes the cases into one folder as tasks/0.json, tasks/1.json and so on, runs the step once
// over all of them and then checks each file. An input that makes the step fail therefore cannot
// be listed here, since it would fail the whole table. The message on a mismatch is the case's
// input.
void expect_task_step(StepResult (*step)(const Context&), const std::vector<TaskCase>& cases) {
  TempFolder data;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    write_file(data / ("tasks/" + std::to_string(i) + ".json"), cases[i].before);
  }
  const auto ran = step(Context{data.path(), std::nullopt, &file::posix_file_system()});
  ASSERT_TRUE(ran.has_value()) << ran.error().display();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Inputs expected to stay "same" can carry a trailing space, which a rewrite would drop, so
    // equality shows that the file was not written again.
    const std::string& expected = cases[i].after == "same" ? cases[i].before : cases[i].after;
    EXPECT_EQ(read_file_or_missing(data / ("tasks/" + std::to_string(i) + ".json")), expected)
        << cases[i].before;
  }
}

// The type field goes away in each case. An active task, or a daily one with doneAt, takes
// startedAt from createdAt; a daily one without doneAt gets none. An existing startedAt stays even
// when it is null, and an active task without createdAt gets null. The last two cases lose their
// newline, which shows that this step rewrites files it has nothing to change in.
TEST(TaskFieldStepsTest, StartedAt) {
  expect_task_step(task_started_at::task_started_at,
                   {{R"({"type": "active", "createdAt": "T"})",
                     "{\n  \"createdAt\": \"T\",\n  \"startedAt\": \"T\"\n}"},
                    {R"({"type": "daily", "doneAt": "D", "createdAt": "T"})",
                     "{\n  \"createdAt\": \"T\",\n  \"doneAt\": \"D\",\n  \"startedAt\": \"T\"\n}"},
                    {R"({"type": "daily", "createdAt": "T"})", "{\n  \"createdAt\": \"T\"\n}"},
                    {R"({"type": "active", "startedAt": null})", "{\n  \"startedAt\": null\n}"},
                    {R"({"type": "active"})", "{\n  \"startedAt\": null\n}"},
                    {"null\n", "null"},
                    {"{}\n", "{}"}});
}

// The first non-empty string in projectIds wins, so ["", 3, "p1", "p2"] gives p1. A non-empty
// projectId takes precedence over the list, a bare string counts as a single id, and null leaves
// an empty projectId. A file without projectIds is not rewritten.
TEST(TaskFieldStepsTest, SingleProject) {
  expect_task_step(
      task_single_project::task_single_project,
      {{R"({"projectIds": ["", 3, "p1", "p2"]})", "{\n  \"projectId\": \"p1\"\n}"},
       {R"({"projectId": "p0", "projectIds": ["p1"]})", "{\n  \"projectId\": \"p0\"\n}"},
       {R"({"projectId": "", "projectIds": "p3"})", "{\n  \"projectId\": \"p3\"\n}"},
       {R"({"projectIds": null})", "{\n  \"projectId\": \"\"\n}"},
       {R"({"projectId": "p1"} )", "same"},
       {"null", "same"}});
}

// Values are compared with case, so "High" becomes "none", as do a number and an absent field.
TEST(TaskFieldStepsTest, Priority) {
  expect_task_step(task_priority::task_priority,
                   {{R"({"priority": "high"} )", "same"},
                    {R"({"priority": "High"})", "{\n  \"priority\": \"none\"\n}"},
                    {R"({"priority": 3})", "{\n  \"priority\": \"none\"\n}"},
                    {R"({})", "{\n  \"priority\": \"none\"\n}"}});
  // A null file fails this step, so it needs a folder of its own outside the table.
  TempFolder data;
  write_file(data / "tasks/n.json", "null");
  EXPECT_EQ(
      task_priority::task_priority(Context{data.path(), std::nullopt, &file::posix_file_system()})
          .error()
          .display(),
      data / "tasks/n.json" + ": the file holds null");
}

// A task keeps its deadline only if that deadline belongs to the task's own project. Otherwise
// deadlineId becomes null: for another project's deadline, an unknown id, a deadline file that
// does not parse, or a task without a project. An empty deadlineId is left alone, and the
// unparsable deadline does not fail the step.
TEST_F(StepsTest, DeadlinesOfOtherProjectsAreCleared) {
  put({{"a/deadlines/d1.json", R"({"projectId": "P"})"},
       {"b/deadlines/d2.json", R"({"projectId": "Q"})"},
       {"a/deadlines/d3.json", R"({"projectId": "P"})"},
       {"b/deadlines/d3.json", R"({"projectId": "Q"})"},
       {"a/deadlines/d4.json", "not json"},
       {"tasks/1.json", R"({"projectId": "P", "deadlineId": "d1"} )"},
       {"tasks/2.json", R"({"projectId": "P", "deadlineId": "d2"})"},
       {"tasks/3.json", R"({"projectId": "P", "deadlineId": "gone"})"},
       {"tasks/4.json", R"({"projectId": "Q", "deadlineId": "d3"})"},
       {"tasks/5.json", R"({"projectId": "P", "deadlineId": "../a/deadlines/d1"})"},
       {"tasks/6.json", R"({"projectId": "P", "deadlineId": "d4"})"},
       {"tasks/7.json", R"({"deadlineId": "d1"})"},
       {"tasks/8.json", R"({"projectId": "P", "deadlineId": ""} )"}});
  ASSERT_TRUE(task_deadlines_orphaned::task_deadlines_orphaned(context_).has_value());
  const std::string cleared_p = "{\n  \"deadlineId\": null,\n  \"projectId\": \"P\"\n}";
  EXPECT_EQ(file("tasks/1.json"), R"({"projectId": "P", "deadlineId": "d1"} )");
  EXPECT_EQ(file("tasks/2.json"), cleared_p);
  EXPECT_EQ(file("tasks/3.json"), cleared_p);
  // Both a and b hold a d3.json, for P and for Q; the task in Q is cleared, so the one in a
  // decides.
  EXPECT_EQ(file("tasks/4.json"), "{\n  \"deadlineId\": null,\n  \"projectId\": \"Q\"\n}");
  // The id spells a path that leads to d1's file, but it is not followed as one.
  EXPECT_EQ(file("tasks/5.json"), cleared_p);
  EXPECT_EQ(file("tasks/6.json"), cleared_p);
  EXPECT_EQ(file("tasks/7.json"), "{\n  \"deadlineId\": null\n}");
  EXPECT_EQ(file("tasks/8.json"), R"({"projectId": "P", "deadlineId": ""} )");
}

// New positions continue from the highest existing one in steps of 1024: 5000 gives 6024, 7048 and
// 8072. They go to t1, t2 and t3 by creation time, which is b, c, a by file name. Tasks that
// already have a position keep their bytes.
TEST_F(StepsTest, PositionsFollowThePositionedTasksInCreationOrder) {
  put({{"tasks/a.json", R"({"id": "t3", "createdAt": "2024-01-03T00:00:00Z"})"},
       {"tasks/b.json", R"({"id": "t1", "createdAt": "2024-01-01T00:00:00+05:00"})"},
       {"tasks/c.json", R"({"id": "t2", "createdAt": "2024-01-02T00:00:00Z"})"},
       {"tasks/d.json", R"({"id": "p1", "position": 100})"},
       {"tasks/e.json", R"({"id": "p2", "position": 5000} )"}});
  ASSERT_TRUE(task_positions::task_positions(context_).has_value());
  EXPECT_EQ(file("tasks/b.json"),
            "{\n  \"createdAt\": \"2024-01-01T00:00:00+05:00\",\n  \"id\": \"t1\",\n  "
            "\"position\": 6024\n}");
  EXPECT_TRUE(file("tasks/c.json").ends_with("\"position\": 7048\n}"));
  EXPECT_TRUE(file("tasks/a.json").ends_with("\"position\": 8072\n}"));
  EXPECT_EQ(file("tasks/e.json"), R"({"id": "p2", "position": 5000} )");
}

// Places are given per file rather than per id, so the two tasks sharing an id get 1024 and 2048.
// The only existing position is -50, yet the first new one is not 974: a negative maximum does not
// pull the start below zero.
TEST_F(StepsTest, PositionsGiveTwoFilesOfOneIdAPlaceEach) {
  put({{"tasks/a.json", R"({"id": "same", "title": "first"})"},
       {"tasks/b.json", R"({"id": "same", "title": "second"})"},
       {"tasks/c.json", R"({"id": "other", "position": -50})"}});
  ASSERT_TRUE(task_positions::task_positions(context_).has_value());
  EXPECT_TRUE(file("tasks/a.json").find("\"position\": 1024") != std::string::npos);
  EXPECT_TRUE(file("tasks/b.json").find("\"position\": 2048") != std::string::npos);

  // A task file holding null stops the step with an error that names the file.
  put({{"tasks/z.json", "null"}});
  EXPECT_EQ(task_positions::task_positions(context_).error().display(),
            data_ / "tasks/z.json" + ": the file holds null");
}

// Names are compared with case, so "Design" and "design" become two groups, numbered in the order
// their tasks come up. The new groupId replaces an old one, an empty group name leaves the
// existing groupId in place, and the group field is removed either way. A null file passes through
// untouched.
TEST_F(StepsTest, GroupBackfillMakesOneGroupPerDistinctName) {
  put({{"tasks/1.json", R"({"group": "Design"})"},
       {"tasks/2.json", R"({"group": "Design", "groupId": "old"})"},
       {"tasks/3.json", R"({"group": "design"})"},
       {"tasks/4.json", R"({"group": "", "groupId": "kept"})"},
       {"tasks/5.json", "null"}});
  ASSERT_TRUE(task_groups_backfill::task_groups_backfill(context_, ids_).has_value());
  const std::string first = "00000000-0000-4000-8000-000000000001";
  const std::string second = "00000000-0000-4000-8000-000000000002";
  EXPECT_EQ(files(), (Files{{"task_groups/" + first + ".json",
                             "{\n  \"id\": \"" + first + "\",\n  \"name\": \"Design\"\n}"},
                            {"task_groups/" + second + ".json",
                             "{\n  \"id\": \"" + second + "\",\n  \"name\": \"design\"\n}"},
                            {"tasks/1.json", "{\n  \"groupId\": \"" + first + "\"\n}"},
                            {"tasks/2.json", "{\n  \"groupId\": \"" + first + "\"\n}"},
                            {"tasks/3.json", "{\n  \"groupId\": \"" + second + "\"\n}"},
                            {"tasks/4.json", "{\n  \"groupId\": \"kept\"\n}"},
                            {"tasks/5.json", "null"}}));
}

// A group without a project goes to the project with most of its tasks: g has three in P and one
// in Q, so P keeps the original and Q gets a copy under a new id. The tie between Q and R goes to
// Q. A group that already has a project is not copied; its tasks elsewhere move to a group of the
// same name in their own project or lose their group.
TEST_F(StepsTest, GroupScopingGivesEachGroupAHomeAndCopiesForTheOtherProjects) {
  // The first id the fixture hands out, which holds as long as g is copied before tie.
  const std::string clone = "00000000-0000-4000-8000-000000000001";
  put({{"task_groups/g.json", R"({"id": "g", "name": "Build"})"},
       {"task_groups/tie.json", R"({"id": "tie", "name": "Tie"})"},
       {"task_groups/unused.json", R"({"id": "unused", "name": "U"})"},
       {"task_groups/s1.json", R"({"id": "s1", "name": "Same", "projectId": "P"})"},
       {"task_groups/s2.json", R"({"id": "s2", "name": "Same", "projectId": "Q"})"},
       {"task_groups/s3.json", R"({"id": "s0", "name": "Same", "projectId": "Q"})"},
       {"tasks/1.json", R"({"projectId": "P", "groupId": "g"})"},
       {"tasks/2.json", R"({"projectId": "P", "groupId": "g"})"},
       {"tasks/3.json", R"({"projectId": "P", "groupId": "g"})"},
       {"tasks/4.json", R"({"projectId": "Q", "groupId": "g"})"},
       {"tasks/5.json", R"({"groupId": "g"})"},
       {"tasks/6.json", R"({"projectId": "Q", "groupId": "tie"})"},
       {"tasks/7.json", R"({"projectId": "R", "groupId": "tie"})"},
       {"tasks/8.json", R"({"projectId": "Q", "groupId": "s1"})"},
       {"tasks/9.json", R"({"projectId": "Z", "groupId": "s1"})"},
       {"tasks/10.json", R"({"projectId": "P", "groupId": "missing"})"},
       {"tasks/11.json", R"({"projectId": "P", "groupId": 5})"}});
  ASSERT_TRUE(task_groups_scope::task_groups_scope(context_, ids_).has_value());
  EXPECT_EQ(file("task_groups/g.json"),
            "{\n  \"id\": \"g\",\n  \"name\": \"Build\",\n  \"projectId\": \"P\"\n}");
  EXPECT_EQ(file("task_groups/" + clone + ".json"),
            "{\n  \"id\": \"" + clone + "\",\n  \"name\": \"Build\",\n  \"projectId\": \"Q\"\n}");
  EXPECT_EQ(file("task_groups/tie.json"),
            "{\n  \"id\": \"tie\",\n  \"name\": \"Tie\",\n  \"projectId\": \"Q\"\n}");
  // The text read_file_or_missing returns for an absent file: a group without tasks or a project
  // is deleted.
  EXPECT_EQ(file("task_groups/unused.json"), "<missing>");
  EXPECT_EQ(file("task_groups/s1.json"), R"({"id": "s1", "name": "Same", "projectId": "P"})");
  EXPECT_EQ(file("tasks/1.json"), R"({"projectId": "P", "groupId": "g"})");
  EXPECT_EQ(file("tasks/4.json"),
            "{\n  \"groupId\": \"" + clone + "\",\n  \"projectId\": \"Q\"\n}");
  // A task without a project loses its group and does not count towards the group's home.
  EXPECT_EQ(file("tasks/5.json"), "{}");
  EXPECT_EQ(file("tasks/6.json"), R"({"projectId": "Q", "groupId": "tie"})");
  EXPECT_TRUE(file("tasks/7.json").starts_with("{\n  \"groupId\": \"0000"));  // R's copy of Tie
  // Q has two groups named Same, s2 and s0. The task gets s0 although s2.json sorts before
  // s3.json, the file that holds s0.
  EXPECT_EQ(file("tasks/8.json"), "{\n  \"groupId\": \"s0\",\n  \"projectId\": \"Q\"\n}");
  // Z has no group named Same, so the reference is dropped.
  EXPECT_EQ(file("tasks/9.json"), "{\n  \"projectId\": \"Z\"\n}");
  EXPECT_EQ(file("tasks/10.json"), "{\n  \"projectId\": \"P\"\n}");
  // A groupId that is not a string is left as it was, unlike the unknown id in task 10.
  EXPECT_EQ(file("tasks/11.json"), R"({"projectId": "P", "groupId": 5})");
}

// Without a task_groups folder the scope step keeps even a groupId that leads nowhere, where the
// test above sees such an id removed. Without a tasks folder the backfill succeeds and writes no
// file.
TEST_F(StepsTest, GroupStepsChangeNothingWithoutTheirFolders) {
  put({{"tasks/1.json", R"({"groupId": "g"} )"}});
  ASSERT_TRUE(task_groups_scope::task_groups_scope(context_, ids_).has_value());
  EXPECT_EQ(file("tasks/1.json"), R"({"groupId": "g"} )");
  TempFolder empty;
  ASSERT_TRUE(task_groups_backfill::task_groups_backfill(
                  Context{empty.path(), std::nullopt, &file::posix_file_system()}, ids_)
                  .has_value());
  EXPECT_TRUE(testing::files_of(empty.path()).empty());
}

}  // namespace
}  // namespace tessel::migration
