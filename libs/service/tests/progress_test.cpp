/*
 * Checks the rules that tie a task's start, end and status together. Order is judged by calendar
 * date, each read in its own offset, so the comparison tested first underlies the refusals tested
 * last. Setting a built-in status adjusts the dates and drops status_id, while setting one date
 * directly can fail and must then leave the task as it was. Variants are tried on copies of a
 * prepared task, so one case does not see another's changes.
 */
#include "tessel/service/tasks/progress.hpp"

#include <gtest/gtest.h>

namespace tessel::service::tasks {
namespace {

GoTime at(const char* text) { return GoTime::parse_rfc3339(text).value(); }

TEST(DateAfter, ComparesCalendarDatesEachInItsOwnOffset) {
  // The later instant can hold the earlier date.
  EXPECT_TRUE(date_after(at("2024-05-02T01:00:00+02:00"), at("2024-05-01T23:30:00Z")));
  // 01:00+02:00 is 23:00Z on 1 May, half an hour before 23:30Z, yet its own calendar already reads
  // 2 May.
  EXPECT_FALSE(date_after(at("2024-05-01T23:30:00Z"), at("2024-05-02T01:00:00+02:00")));
  // Times of day play no part.
  EXPECT_FALSE(date_after(at("2024-05-01T18:00:00Z"), at("2024-05-01T09:00:00Z")));
  // Day numbers alone would mislead here and on the next line (1 against 31), so year and month
  // must weigh first.
  EXPECT_TRUE(date_after(at("2025-01-01T00:00:00Z"), at("2024-12-31T23:59:59Z")));
  EXPECT_TRUE(date_after(at("2024-02-01T00:00:00Z"), at("2024-01-31T00:00:00Z")));
}

TEST(BuiltinStatus, SetsTheDatesAndDropsTheUserStatus) {
  const GoTime now = at("2024-06-10T12:00:00+02:00");
  const GoTime start = at("2024-06-01T08:00:00Z");
  const GoTime end = at("2024-06-05T08:00:00Z");
  domain::Task done;
  done.status_id = "s1";
  done.started_at = start;
  done.done_at = end;

  domain::Task todo = done;
  apply_builtin_status(todo, BuiltinStatus::kTodo, now);
  EXPECT_EQ(todo.started_at, std::nullopt);
  EXPECT_EQ(todo.done_at, std::nullopt);
  EXPECT_EQ(todo.status_id, std::nullopt);

  // Going back from done drops the end but keeps the recorded start; now is used only when there
  // is none, as with fresh below.
  domain::Task doing = done;
  apply_builtin_status(doing, BuiltinStatus::kDoing, now);
  EXPECT_EQ(doing.started_at, start);
  EXPECT_EQ(doing.done_at, std::nullopt);
  EXPECT_EQ(doing.status_id, std::nullopt);

  domain::Task fresh;
  apply_builtin_status(fresh, BuiltinStatus::kDoing, now);
  EXPECT_EQ(fresh.started_at, now);

  domain::Task untouched;
  untouched.status_id = "s1";
  apply_builtin_status(untouched, BuiltinStatus::kDone, now);
  EXPECT_EQ(untouched.started_at, now);
  EXPECT_EQ(untouched.done_at, now);
  EXPECT_EQ(untouched.status_id, std::nullopt);

  // Setting done a second time must not move dates that are already there.
  domain::Task again = done;
  apply_builtin_status(again, BuiltinStatus::kDone, now);
  EXPECT_EQ(again.started_at, start);
  EXPECT_EQ(again.done_at, end);
}

TEST(BuiltinStatus, DoneMovesAFutureStartBackToTheEnd) {
  const GoTime now = at("2024-06-10T12:00:00+02:00");
  domain::Task task;
  // By date this is 11 June against now's 10 June, so keeping it would leave a task that ends
  // before it starts.
  task.started_at = at("2024-06-11T08:00:00-05:00");
  apply_builtin_status(task, BuiltinStatus::kDone, now);
  EXPECT_EQ(task.done_at, now);
  EXPECT_EQ(task.started_at, now);  // the whole time, offset included
}

TEST(StartedAt, RefusesAStartAfterTheEndAndClearsBothForNone) {
  domain::Task task;
  task.started_at = at("2024-05-01T10:00:00Z");
  task.done_at = at("2024-05-03T10:00:00Z");

  domain::Task refused = task;
  EXPECT_EQ(apply_started_at(refused, at("2024-05-04T00:00:00Z")).error().display(),
            "start date cannot be after the end date");
  EXPECT_EQ(refused, task);

  // 23:00 is later than the 10:00 end, but both fall on 3 May, so the start is accepted.
  domain::Task same_day = task;
  ASSERT_TRUE(apply_started_at(same_day, at("2024-05-03T23:00:00Z")));
  EXPECT_EQ(same_day.started_at, at("2024-05-03T23:00:00Z"));

  domain::Task cleared = task;
  ASSERT_TRUE(apply_started_at(cleared, std::nullopt));
  EXPECT_EQ(cleared.started_at, std::nullopt);
  EXPECT_EQ(cleared.done_at, std::nullopt);
}

TEST(DoneAt, RefusesAnEndBeforeTheStartAndStartsAnUnstartedTask) {
  domain::Task task;
  // The end tried next is half an hour later as an instant, but its date is 1 May against 2 May
  // here, so it is refused.
  task.started_at = at("2024-05-02T01:00:00+02:00");

  domain::Task refused = task;
  EXPECT_EQ(apply_done_at(refused, at("2024-05-01T23:30:00Z")).error().display(),
            "end date cannot be before the start date");
  EXPECT_EQ(refused, task);

  domain::Task unstarted;
  ASSERT_TRUE(apply_done_at(unstarted, at("2024-05-01T23:30:00Z")));
  EXPECT_EQ(unstarted.started_at, at("2024-05-01T23:30:00Z"));
  EXPECT_EQ(unstarted.done_at, at("2024-05-01T23:30:00Z"));

  // Clearing the end leaves the start alone, whereas clearing the start also removes the end.
  domain::Task cleared = task;
  cleared.done_at = at("2024-05-03T00:00:00Z");
  ASSERT_TRUE(apply_done_at(cleared, std::nullopt));
  EXPECT_EQ(cleared.done_at, std::nullopt);
  EXPECT_EQ(cleared.started_at, task.started_at);
}

}  // namespace
}  // namespace tessel::service::tasks
