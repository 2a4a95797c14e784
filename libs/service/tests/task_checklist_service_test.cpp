/*
 * Runs the checklist commands of the task service against real stored tasks and reads the results
 * back from the store. The edits are checked in two ways: accepted ones by the stored checklist,
 * refused ones by comparing the task file's bytes before and after. The last test lets many
 * threads change one task together and looks for a lost update. Ids count up from 1 in a fresh
 * workspace, so the expected ids depend on the order of the calls in a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/task_fixture.hpp"

namespace tessel::service {
namespace {

using testing::at;
using testing::error_text;
using testing::nth_id;
using testing::TaskServiceTest;

std::vector<std::string> texts_of(const domain::Task& task) {
  std::vector<std::string> texts;
  for (const auto& item : task.checklist) texts.push_back(item.text);
  return texts;
}

TEST_F(TaskServiceTest, ChecklistItemsAreAddedTrimmedWithNewIds) {
  const domain::Task task = create("p1");  // uses the first id
  const domain::ChecklistItem item = service().add_checklist_item(task.id, "  milk ").value();
  // The task took id 1, so the first item gets 2. A new item starts as not done.
  EXPECT_EQ(item, (domain::ChecklistItem{nth_id(2), "milk", false}));
  ASSERT_TRUE(service().add_checklist_item(task.id, "eggs"));
  EXPECT_EQ(stored(task.id).checklist,
            (std::vector<domain::ChecklistItem>{item, {nth_id(3), "eggs", false}}));

  // Blank text is refused before an id is drawn, which the id of "bread" below relies on.
  EXPECT_EQ(error_text(service().add_checklist_item(task.id, " \t")),
            "a checklist item needs some text");
  // A failing add still uses up an id.
  EXPECT_EQ(error_text(service().add_checklist_item("missing", "x")), "not found");
  // Ids 2 and 3 went to milk and eggs and 4 to the failed add on the missing task, so this one is
  // 5.
  EXPECT_EQ(service().add_checklist_item(task.id, "bread")->id, nth_id(5));
}

TEST_F(TaskServiceTest, ChecklistEditsRewriteTheTaskOrChangeNothing) {
  const domain::Task task = create("p1");
  const auto a = service().add_checklist_item(task.id, "a").value();
  const auto b = service().add_checklist_item(task.id, "b").value();
  const auto c = service().add_checklist_item(task.id, "c").value();

  // An index past the end is clamped to the last place: a, b, c becomes b, c, a.
  ASSERT_TRUE(service().move_checklist_item(task.id, a.id, 2147483647));
  EXPECT_EQ(texts_of(stored(task.id)), (std::vector<std::string>{"b", "c", "a"}));
  // A negative index is clamped to the first place.
  ASSERT_TRUE(service().move_checklist_item(task.id, a.id, -1));
  EXPECT_EQ(texts_of(stored(task.id)), (std::vector<std::string>{"a", "b", "c"}));

  // Moving an item to its own place still writes the task.
  workspace.clock->set(at(1'900'000'000));
  ASSERT_TRUE(service().move_checklist_item(task.id, b.id, 1));
  EXPECT_EQ(stored(task.id).updated_at, at(1'900'000'000));

  ASSERT_TRUE(service().rename_checklist_item(task.id, c.id, " C "));
  ASSERT_TRUE(service().set_checklist_item_done(task.id, c.id, true));
  ASSERT_TRUE(service().delete_checklist_item(task.id, a.id));
  // b is compared as it was first returned, so the edits of its neighbours must not have touched
  // its text or its done flag.
  EXPECT_EQ(stored(task.id).checklist, (std::vector<domain::ChecklistItem>{b, {c.id, "C", true}}));

  // The clock moves on after this snapshot, so a refused command that wrote the task anyway would
  // store a new `updated_at` and change the bytes.
  const std::string before = file_of(task);
  workspace.clock->set(at(2'000'000'000));
  EXPECT_EQ(error_text(service().rename_checklist_item(task.id, c.id, "  ")),
            "a checklist item needs some text");
  EXPECT_EQ(error_text(service().rename_checklist_item(task.id, "x", "t")), "not found");
  EXPECT_EQ(error_text(service().set_checklist_item_done(task.id, "x", true)), "not found");
  EXPECT_EQ(error_text(service().delete_checklist_item(task.id, "x")), "not found");
  EXPECT_EQ(error_text(service().move_checklist_item(task.id, "x", 0)), "not found");
  EXPECT_EQ(error_text(service().delete_checklist_item("missing", a.id)), "not found");
  EXPECT_EQ(file_of(task), before);
}

// Many commands at once on one task, each changing a different part of it: every change must be
// in the final file.
TEST_F(TaskServiceTest, ConcurrentChangesOfOneTaskAllSurvive) {
  const domain::Task task = create("p1");
  const domain::Task blocker = create("p1");
  const domain::Task neighbour = create("p1");
  constexpr int kItemsPerThread = 10;
  constexpr int kItemThreads = 4;

  // Holds the threads back until all are created; otherwise the early ones could finish before the
  // later ones start, and the commands would hardly overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  const auto start = [&](auto work) {
    // `work` is copied into the thread because the parameter is gone once `start` returns. `go`
    // can be a reference, as the threads are joined before it goes out of scope.
    threads.emplace_back([&go, work] {
      while (!go) std::this_thread::yield();
      work();
    });
  };
  const TaskService tasks_service = service();
  for (int thread = 0; thread < kItemThreads; ++thread) {
    // `thread` is captured by value, since the loop goes on changing it while the threads run.
    start([&tasks_service, &task, thread] {
      for (int item = 0; item < kItemsPerThread; ++item) {
        EXPECT_TRUE(tasks_service.add_checklist_item(
            task.id, "item " + std::to_string(thread) + "." + std::to_string(item)));
      }
    });
  }
  start([&] { EXPECT_TRUE(tasks_service.update_title(task.id, "Final title")); });
  start([&] { EXPECT_TRUE(tasks_service.set_priority(task.id, domain::TaskPriority::kUrgent)); });
  start([&] { EXPECT_TRUE(tasks_service.set_status(task.id, "s1")); });
  start([&] {
    EXPECT_TRUE(
        tasks_service.set_attributes(task.id, {{"k", gocompat::json::GoAny::boolean(true)}}));
  });
  start([&] { EXPECT_TRUE(tasks_service.add_dependency(task.id, blocker.id)); });
  start([&] { EXPECT_TRUE(tasks_service.set_started_at(task.id, at(1'600'000'000))); });
  // The empty last id means no following neighbour, so the task lands 1024 after `neighbour`.
  start([&] { EXPECT_TRUE(tasks_service.move_task(task.id, neighbour.id, "")); });
  go = true;
  // Joining comes before the read below, so that the stored task holds the result of all commands.
  for (auto& thread : threads) thread.join();

  const domain::Task final_task = stored(task.id);
  EXPECT_EQ(final_task.title, "Final title");
  EXPECT_EQ(final_task.priority.text(), "urgent");
  EXPECT_EQ(final_task.status_id, "s1");
  EXPECT_EQ(final_task.attributes,
            (domain::AttributeMap{{"k", gocompat::json::GoAny::boolean(true)}}));
  EXPECT_EQ(final_task.depends_on, std::vector<std::string>{blocker.id});
  EXPECT_EQ(final_task.started_at, at(1'600'000'000));
  EXPECT_EQ(final_task.position, neighbour.position + 1024);
  // Four threads with ten items each make 40; a smaller count means that one write replaced
  // another's.
  EXPECT_EQ(final_task.checklist.size(), std::size_t{kItemThreads * kItemsPerThread});
  // No command may leave its record key in use once it has returned.
  EXPECT_EQ(workspace.services.record_keys_in_use(), 0u);
}

}  // namespace
}  // namespace tessel::service
