/*
 * Checks the blocker lists and the start and end dates of tasks, through the service and the
 * stored result. Adding a blocker must follow the existing lists to refuse a circle, also past ids
 * of deleted tasks. States the service would refuse to make, such as repeated or unknown blockers,
 * are written straight to the store. For dates, the tests show that a start and an end are
 * compared by calendar day as written, not by instant.
 */
#include <gtest/gtest.h>

#include "support/task_fixture.hpp"

namespace tessel::service {
namespace {

using tasks::BuiltinStatus;
using testing::at;
using testing::error_text;
using testing::TaskServiceTest;

GoTime parsed(const char* text) { return GoTime::parse_rfc3339(text).value(); }

TEST_F(TaskServiceTest, BlockersNeverCloseACircle) {
  const domain::Task a = create("p1", "A");
  const domain::Task b = create("p1", "B");
  const domain::Task c = create("p1", "C");
  ASSERT_TRUE(service().add_dependency(a.id, b.id));  // A blocked by B
  ASSERT_TRUE(service().add_dependency(b.id, c.id));  // B blocked by C

  // A already waits for B and B for C, so C waiting for A would close the circle through two
  // steps.
  EXPECT_EQ(error_text(service().add_dependency(c.id, a.id)),
            "that would create a circular dependency");
  EXPECT_EQ(stored(c.id).depends_on, std::vector<std::string>{});
  // A reaches C through B already; a direct second path to it is no circle and is accepted.
  ASSERT_TRUE(service().add_dependency(a.id, c.id));
  EXPECT_EQ(stored(a.id).depends_on, (std::vector<std::string>{b.id, c.id}));

  EXPECT_EQ(error_text(service().add_dependency(a.id, a.id)), "a task cannot depend on itself");
  EXPECT_EQ(error_text(service().add_dependency(a.id, "missing")), "not found");
  EXPECT_EQ(error_text(service().add_dependency("missing", a.id)), "not found");
}

TEST_F(TaskServiceTest, AddingAListedBlockerWritesNothing) {
  const domain::Task a = create("p1");
  const domain::Task b = create("p1");
  ASSERT_TRUE(service().add_dependency(a.id, b.id));
  const std::string before = file_of(a);
  // With the clock moved, a needless write would show as a new `updated_at`.
  workspace.clock->set(at(1'900'000'000));
  ASSERT_TRUE(service().add_dependency(a.id, b.id));
  EXPECT_EQ(file_of(a), before);
}

TEST_F(TaskServiceTest, ADeletedTaskLeftInABlockerListDoesNotStopTheCircleCheck) {
  const domain::Task a = create("p1");
  domain::Task b = create("p1");
  const domain::Task c = create("p1");
  // The deleted id stands first, so the check has to get past it to reach c. The store takes the
  // list as given, whereas `add_dependency` answers "not found" for an unknown id.
  b.depends_on = {"deleted task", c.id};
  ASSERT_TRUE(tasks().update(b));
  ASSERT_TRUE(service().add_dependency(c.id, a.id));
  // The circle would run from a to b, on to c and back to a.
  EXPECT_EQ(error_text(service().add_dependency(a.id, b.id)),
            "that would create a circular dependency");
}

TEST_F(TaskServiceTest, RemoveDependencyDropsEveryEntryOrWritesNothing) {
  const domain::Task a = create("p1");
  domain::Task b = create("p1");
  b.depends_on = {a.id, "x", a.id};
  ASSERT_TRUE(tasks().update(b));
  // Both entries of a go in one call: a, x, a becomes x.
  ASSERT_TRUE(service().remove_dependency(b.id, a.id));
  EXPECT_EQ(stored(b.id).depends_on, std::vector<std::string>{"x"});
  const std::string before = file_of(b);
  workspace.clock->set(at(1'900'000'000));
  ASSERT_TRUE(service().remove_dependency(b.id, a.id));
  EXPECT_EQ(file_of(b), before);
}

TEST_F(TaskServiceTest, BuiltinStatusAndDatesGoThroughTheStoredTask) {
  const domain::Task task = create("p1");
  ASSERT_TRUE(service().set_status(task.id, "s1"));
  workspace.clock->set(parsed("2024-06-10T12:00:00+02:00"));
  // Done clears the custom status s1 and, as the task had no start yet, sets the start as well as
  // the end to now.
  ASSERT_TRUE(service().set_builtin_status(task.id, BuiltinStatus::kDone));
  domain::Task done = stored(task.id);
  EXPECT_EQ(done.status_id, std::nullopt);
  EXPECT_EQ(done.started_at, parsed("2024-06-10T12:00:00+02:00"));
  EXPECT_EQ(done.done_at, parsed("2024-06-10T12:00:00+02:00"));

  // Clearing the start takes the end with it.
  ASSERT_TRUE(service().set_started_at(task.id, std::nullopt));
  EXPECT_EQ(stored(task.id).done_at, std::nullopt);

  ASSERT_TRUE(service().set_started_at(task.id, parsed("2024-05-02T01:00:00+02:00")));
  const std::string before = file_of(task);
  // As an instant this is half an hour after the start, 23:00 UTC on 1 May, but its written day, 1
  // May, is before the start's 2 May.
  EXPECT_EQ(error_text(service().set_done_at(task.id, parsed("2024-05-01T23:30:00Z"))),
            "end date cannot be before the start date");
  EXPECT_EQ(file_of(task), before);
  // This is the very instant refused above, now written with offset +01:00, which makes its day 2
  // May, the same as the start's.
  ASSERT_TRUE(service().set_done_at(task.id, parsed("2024-05-02T00:30:00+01:00")));
  EXPECT_EQ(error_text(service().set_started_at(task.id, parsed("2024-05-03T00:00:00Z"))),
            "start date cannot be after the end date");
  EXPECT_EQ(error_text(service().set_builtin_status("missing", BuiltinStatus::kTodo)), "not found");
}

}  // namespace
}  // namespace tessel::service
