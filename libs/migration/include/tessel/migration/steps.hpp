// The migration steps, one per data version from 5 to 13. Each works on the record files of the
// context's data folder directly (records.hpp), walks folders in byte order of names, stops at
// the first failure and never records the data version itself.
#pragma once

#include <expected>

#include "tessel/ids/ids.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration {

using StepResult = std::expected<void, Error>;

namespace reminders_flat {
// Version 5: moves the reminder files of every project folder's "reminders" into the top-level
// "reminders" folder. Two reminders of one name never replace each other: identical files are
// merged, and a different one stays where it is, with a line on standard error.
[[nodiscard]] StepResult reminders_flat(const Context& context);
}  // namespace reminders_flat

namespace task_started_at {
// Version 6: drops the task type; an active or done task without a start gets its creation time.
[[nodiscard]] StepResult task_started_at(const Context& context);
}  // namespace task_started_at

namespace task_groups_backfill {
// Version 7: one group record per distinct group name on the tasks; tasks carry its id.
[[nodiscard]] StepResult task_groups_backfill(const Context& context, ids::Ids& ids);
}  // namespace task_groups_backfill

namespace activity_prune {
// Version 8: deletes stored activity records of the kinds now derived when shown.
[[nodiscard]] StepResult activity_prune(const Context& context);
}  // namespace activity_prune

namespace task_single_project {
// Version 9: the list of projects of a task becomes its single "projectId".
[[nodiscard]] StepResult task_single_project(const Context& context);
}  // namespace task_single_project

namespace task_groups_scope {
// Version 10: every group gets a home project; copies serve the other projects that use it.
[[nodiscard]] StepResult task_groups_scope(const Context& context, ids::Ids& ids);
}  // namespace task_groups_scope

namespace task_priority {
// Version 11: a task without one of the five priority words gets "none".
[[nodiscard]] StepResult task_priority(const Context& context);
}  // namespace task_priority

namespace task_deadlines_orphaned {
// Version 12: a task's deadline of another project (or of none that can be found) is cleared.
[[nodiscard]] StepResult task_deadlines_orphaned(const Context& context);
}  // namespace task_deadlines_orphaned

namespace task_positions {
// Version 13: tasks without a position follow the positioned ones in creation order, 1024 apart.
[[nodiscard]] StepResult task_positions(const Context& context);
}  // namespace task_positions

}  // namespace tessel::migration
