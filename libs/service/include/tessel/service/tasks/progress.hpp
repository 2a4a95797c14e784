// A task's progress: its start and done times, and the three built-in statuses (to do, doing,
// done) that are expressed through them rather than stored. The rules keep a task from being done
// without having started, and its start no later in the calendar than its end. Calendar dates are
// compared as each time reads in its own zone offset; times of day never take part.
#pragma once

#include <expected>
#include <optional>

#include "tessel/domain/task.hpp"
#include "tessel/service/error.hpp"
#include "tessel/time/time.hpp"

namespace tessel::service::tasks {

using time::GoTime;

enum class BuiltinStatus { kTodo, kDoing, kDone };

// Returns whether the calendar date of `a` (in its own offset) is after that of `b` (in its own).
[[nodiscard]] bool date_after(const GoTime& a, const GoTime& b);

// Gives `task` the built-in status: removes its user-defined status and sets its times, `now`
// filling a start or end that a status needs and the task lacks. Done moves a start that lies on a
// later date than the end back to the end.
void apply_builtin_status(domain::Task& task, BuiltinStatus status, const GoTime& now);

// Sets the task's start, or clears it together with the end. Refuses a start whose date is after
// the end's with "start date cannot be after the end date", leaving the task unchanged.
[[nodiscard]] std::expected<void, ServiceError> apply_started_at(domain::Task& task,
                                                                 const std::optional<GoTime>& time);

// Sets the task's end, starting an unstarted task at the same time, or clears the end. Refuses an
// end whose date is before the start's with "end date cannot be before the start date", leaving
// the task unchanged.
[[nodiscard]] std::expected<void, ServiceError> apply_done_at(domain::Task& task,
                                                              const std::optional<GoTime>& time);

}  // namespace tessel::service::tasks
