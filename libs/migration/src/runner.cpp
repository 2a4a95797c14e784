/*
 * Brings a data folder from its stored version up to the newest one. run_pending first passes the
 * store through admission, which may refuse it or find it fresh, then runs the table's steps above
 * the stored version in table order. Each step is followed by a sync of the file system, and the
 * first failure ends the run. The version reached is returned to the caller and is not written
 * here.
 */
#include "tessel/migration/runner.hpp"

#include <fmt/format.h>

#include "tessel/file/folder.hpp"
#include "tessel/migration/admit.hpp"
#include "tessel/migration/steps.hpp"

namespace tessel::migration::runner {
namespace {

// Adapts a step that needs no ids to the table's signature.
template <StepResult (*Run)(const Context&)>
StepResult without_ids(const Context& context, ids::Ids&) {
  return Run(context);
}

// Makes what a step wrote durable: its record files are written without a sync each, so the whole
// file system that holds the data folder is synced once, before the next step reads them or the
// version reached is recorded.
std::expected<void, Error> make_durable(const Context& context) {
  auto folder = context.file_system->open_folder(context.data_dir, file::Links::kFollow);
  if (!folder) return std::unexpected(Error::io(context.data_dir, folder.error()));
  if (auto synced = (*folder)->sync_file_system(); !synced) {
    return std::unexpected(Error::io(context.data_dir, synced.error()));
  }
  return {};
}

}  // namespace

// The entries must stay in ascending version order, because run_pending runs them as listed and
// returns the version of the last one picked. The number is the version the data has once the step
// is done, so a new step goes at the end with the next number.
const std::array<Step, 9> STEPS = {{
    {"move reminders out of per-project folders into a flat top-level folder",
     without_ids<reminders_flat::reminders_flat>, 5},
    {"backfill task started_at for the removed active/daily type distinction",
     without_ids<task_started_at::task_started_at>, 6},
    {"convert legacy freeform task group names into TaskGroup entities",
     task_groups_backfill::task_groups_backfill, 7},
    {"delete stored activity rows for kinds now derived live (task started/completed, "
     "topic/thread created)",
     without_ids<activity_prune::activity_prune>, 8},
    {"collapse each task's project set into the single project it belongs to",
     without_ids<task_single_project::task_single_project>, 9},
    {"give every task group a project, cloning any group shared across projects",
     task_groups_scope::task_groups_scope, 10},
    {"write an explicit priority of none onto tasks that predate the field",
     without_ids<task_priority::task_priority>, 11},
    {"clear a task's deadline when it belongs to another project",
     without_ids<task_deadlines_orphaned::task_deadlines_orphaned>, 12},
    {"give every task a place in the manual order, keeping today's order",
     without_ids<task_positions::task_positions>, 13},
}};

std::string RunError::display() const {
  if (const auto* negative = get_if<NegativeVersion>()) {
    return fmt::format("data version {} is not one any version writes", negative->version);
  }
  if (get_if<FolderUnreadable>() != nullptr) {
    return "cannot read the data folder to tell its version";
  }
  // Reached when neither kind tested above is held. The result is used without a test, so a
  // further kind of error needs its own branch before this line.
  return get_if<StepFailed>()->text;
}

std::expected<std::int64_t, RunError> run_pending(std::int64_t stored_version,
                                                  const Context& context, ids::Ids& ids,
                                                  const Progress& progress) {
  auto admission = admit::admit_store(stored_version, context);
  if (!admission) return std::unexpected(std::move(admission).error());
  // A fresh store has nothing to convert, so it gets the newest version without running a step.
  if (*admission == admit::Admission::kFresh) return latest_version();
  std::vector<const Step*> pending;
  for (const Step& step : STEPS) {
    // A stored version of 11 picks the steps for 12 and 13.
    if (step.version > stored_version) pending.push_back(&step);
  }
  // Also keeps the call to back() at the end from running on an empty list.
  if (pending.empty()) return stored_version;
  const auto count = static_cast<std::int32_t>(pending.size());
  for (std::int32_t index = 0; index < count; ++index) {
    const Step& step = *pending[static_cast<std::size_t>(index)];
    if (progress) {
      // Reported before the step runs and counted from one: from version 11 the calls carry 1 of 2
      // for version 12, then 2 of 2 for version 13.
      progress(index + 1, count, static_cast<std::int32_t>(step.version),
               std::string(step.description));
    }
    auto ran = step.run(context, ids);
    // Runs only after a step that succeeded; a failed sync then takes the same path as a failed
    // step.
    if (ran) ran = make_durable(context);
    if (!ran) {
      return std::unexpected(RunError(RunError::StepFailed{fmt::format(
          "migration {} ({}): {}", step.version, step.description, ran.error().display())}));
    }
  }
  return pending.back()->version;
}

}  // namespace tessel::migration::runner
