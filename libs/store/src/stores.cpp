/*
 * Brings the separate stores together under one root and shares one clock, id source and file
 * system among them. Stores whose opening can fail are opened first, and the constructor then
 * takes them over and builds the others directly from the root. Operations over the whole set
 * visit the stores in a fixed order and stop at the first failure or request to stop.
 */
#include "tessel/store/stores.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/filepath.hpp"

namespace tessel::store {

std::expected<std::shared_ptr<Stores>, StoreError> Stores::open(std::string root,
                                                                std::shared_ptr<clock::Clock> clock,
                                                                std::shared_ptr<ids::Ids> ids,
                                                                file::FileSystem& file_system) {
  using gocompat::filepath::join;
  // Each opening returns its error at once, so a later store is not opened after an earlier one
  // fails; folders made up to then remain.
  TESSEL_TRY(Projects projects, Projects::open(root, clock, ids, file_system));
  TESSEL_TRY(Tasks tasks, Tasks::open(join({root, "tasks"}), clock, ids, file_system));
  TESSEL_TRY(Reminders reminders,
             Reminders::open(join({root, "reminders"}), clock, ids, file_system));
  TESSEL_TRY(Statuses statuses, Statuses::open(join({root, "statuses"}), ids, file_system));
  TESSEL_TRY(TaskGroups task_groups,
             TaskGroups::open(join({root, "task_groups"}), ids, file_system));
  // `clock` and `ids` were passed as copies above because they are still needed here, where they
  // are finally moved.
  return std::make_shared<Stores>(
      Key{}, std::move(root), std::move(clock), std::move(ids), file_system, std::move(projects),
      std::move(tasks), std::move(task_groups), std::move(statuses), std::move(reminders));
}

// Members are initialised in the order of their declaration, not of this list. `topics_` must be
// declared before `threads_`, and `threads_` before `messages_`. `messages_` must also come after
// every other member that reads `root`, `clock` or `ids`, because it moves them away.
Stores::Stores(Key, std::string root, std::shared_ptr<clock::Clock> clock,
               std::shared_ptr<ids::Ids> ids, file::FileSystem& file_system, Projects projects,
               Tasks tasks, TaskGroups task_groups, Statuses statuses, Reminders reminders)
    : projects_(std::move(projects)),
      wiki_(root, clock, ids, file_system),
      meetings_(root, clock, ids, file_system),
      actors_(root, clock, ids, file_system),
      tasks_(std::move(tasks)),
      topics_(root, clock, ids, file_system),
      standups_(root, clock, ids, file_system),
      task_groups_(std::move(task_groups)),
      statuses_(std::move(statuses)),
      deadlines_(root, clock, ids, file_system),
      reminders_(std::move(reminders)),
      threads_(root, clock, ids, topics_, file_system),
      messages_(std::move(root), std::move(clock), std::move(ids), threads_, file_system) {}

std::expected<void, StoreError> Stores::purge_all() const {
  // Tasks go first; if that fails, the projects are not purged.
  TESSEL_TRY_VOID(tasks_.purge());
  return projects_.purge();
}

// Returns false as soon as a step says to stop, and true when it has gone through everything.
// Tasks are filled once for the whole store, the other kinds project by project.
bool Stores::fill_held(FillSteps& steps) const {
  if (!tasks_.fill_held(steps)) return false;
  std::vector<domain::Project> projects;
  // If listing fails, `projects` stays empty, the loop below does nothing and the result is true;
  // false comes only from the step runner.
  if (!steps.run([&] {
        // Projects that cannot be listed are left to the command that lists them.
        if (auto listed = projects_.list()) projects = std::move(*listed);
      })) {
    return false;
  }
  for (const domain::Project& project : projects) {
    const std::string_view id = project.id;
    // The `&&` chain stops at the first store that returns false, so the later ones are not
    // started for this project.
    const bool went_on = wiki_.fill_held(id, steps) && meetings_.fill_held(id, steps) &&
                         topics_.fill_held(id, steps) && standups_.fill_held(id, steps) &&
                         deadlines_.fill_held(id, steps) && actors_.fill_held(id, steps) &&
                         threads_.fill_held(id, steps) && messages_.fill_held(id, steps);
    if (!went_on) return false;
  }
  return true;
}

std::size_t Stores::held_count() const {
  // Covers the stores that `fill_held` fills. The counts are asked for one after another with no
  // common lock, so the sum may mix different moments.
  return tasks_.held_count() + wiki_.held_count() + meetings_.held_count() + topics_.held_count() +
         standups_.held_count() + deadlines_.held_count() + actors_.held_count() +
         threads_.held_count() + messages_.held_count();
}

}  // namespace tessel::store
