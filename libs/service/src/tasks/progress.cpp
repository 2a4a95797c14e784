/*
 * Applies a status or date change to a task held in memory, keeping started_at from falling on a
 * later day than done_at. The two date functions check the opposite end before they assign
 * anything, so a rejected date leaves the task as it was. Saving is left to the caller.
 */
#include "tessel/service/tasks/progress.hpp"

#include <tuple>

namespace tessel::service::tasks {

// Compares calendar days and ignores the time of day, so 18:00 is not after 09:00 on the same
// date.
bool date_after(const GoTime& a, const GoTime& b) {
  const auto date_a = a.date();
  const auto date_b = b.date();
  return std::tie(date_a.year, date_a.month, date_a.day) >
         std::tie(date_b.year, date_b.month, date_b.day);
}

void apply_builtin_status(domain::Task& task, BuiltinStatus status, const GoTime& now) {
  task.status_id.reset();
  switch (status) {
    case BuiltinStatus::kTodo:
      task.started_at.reset();
      task.done_at.reset();
      return;
    case BuiltinStatus::kDoing:
      if (!task.started_at) task.started_at = now;
      task.done_at.reset();
      return;
    case BuiltinStatus::kDone:
      if (!task.started_at) task.started_at = now;
      if (!task.done_at) task.done_at = now;
      // With no start and an end of 3 March, running this on 5 March first sets the start to 5
      // March, then pulls it back to 3 March.
      if (date_after(*task.started_at, *task.done_at)) task.started_at = task.done_at;
      return;
  }
}

std::expected<void, ServiceError> apply_started_at(domain::Task& task,
                                                   const std::optional<GoTime>& time) {
  if (time) {
    if (task.done_at && date_after(*time, *task.done_at)) {
      return std::unexpected(ServiceError::invalid("start date cannot be after the end date"));
    }
  } else {
    // Clearing the start clears the end too, so no end is left without a start.
    task.done_at.reset();
  }
  task.started_at = time;
  return {};
}

std::expected<void, ServiceError> apply_done_at(domain::Task& task,
                                                const std::optional<GoTime>& time) {
  if (time) {
    if (task.started_at && date_after(*task.started_at, *time)) {
      return std::unexpected(ServiceError::invalid("end date cannot be before the start date"));
    }
    if (!task.started_at) task.started_at = time;
  }
  task.done_at = time;
  return {};
}

}  // namespace tessel::service::tasks
