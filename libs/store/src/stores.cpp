#include "tessel/store/stores.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/filepath.hpp"

namespace tessel::store {

std::expected<std::shared_ptr<Stores>, StoreError> Stores::open(std::string root,
                                                                std::shared_ptr<clock::Clock> clock,
                                                                std::shared_ptr<ids::Ids> ids,
                                                                file::FileSystem& file_system) {
  using gocompat::filepath::join;
  TESSEL_TRY(Projects projects, Projects::open(root, clock, ids, file_system));
  TESSEL_TRY(Tasks tasks, Tasks::open(join({root, "tasks"}), clock, ids, file_system));
  TESSEL_TRY(Reminders reminders,
             Reminders::open(join({root, "reminders"}), clock, ids, file_system));
  TESSEL_TRY(Statuses statuses, Statuses::open(join({root, "statuses"}), ids, file_system));
  TESSEL_TRY(TaskGroups task_groups,
             TaskGroups::open(join({root, "task_groups"}), ids, file_system));
  return std::make_shared<Stores>(
      Key{}, std::move(root), std::move(clock), std::move(ids), file_system, std::move(projects),
      std::move(tasks), std::move(task_groups), std::move(statuses), std::move(reminders));
}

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
  TESSEL_TRY_VOID(tasks_.purge());
  return projects_.purge();
}

}  // namespace tessel::store
