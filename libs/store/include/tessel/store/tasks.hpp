// Tasks, the store of every task of every project, one file per task in the global task folder.
// It alone decides what no caller may set: a new task's position (after every stored task, of
// whatever project), its creation time and its checklist, which changes only through
// update_checklist. Lists are strict: one damaged task file fails them, and so every create. The
// tasks read are held in memory, each file decoded again only when it changed (RecordCache), and
// the task order, the greatest position, moves and the tasks a task blocks are answered from an
// index kept current from the files that changed (TaskIndex), without a pass over every task. Safe
// to share between threads: lists and lookups take the store's lock shared, every change
// takes it exclusively for its whole read-modify-write.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"

namespace tessel::store {

class FillSteps;
class TaskIndex;

class Tasks final : private StoreBase, public TaskRepository {
 public:
  // The position of the first task, and the distance a new task is placed after the last one.
  static constexpr double kPositionStep = 1024.0;

  // Returns the store over `folder`, creating it and its missing parents (mode 0700); the failure
  // to create it is StoreError::Io naming the folder.
  [[nodiscard]] static std::expected<Tasks, StoreError> open(std::string folder,
                                                             std::shared_ptr<clock::Clock> clock,
                                                             std::shared_ptr<ids::Ids> ids,
                                                             file::FileSystem& file_system);
  Tasks(Tasks&& other) noexcept;
  Tasks& operator=(Tasks&&) = delete;
  ~Tasks() override;

  // Returns the file of the task `id`; StoreError::NotFound for an id that can name no file.
  [[nodiscard]] std::expected<std::string, StoreError> path(std::string_view id) const;

  // Returns every task by position, then creation time, then id.
  [[nodiscard]] std::expected<std::vector<domain::Task>, StoreError> list_all() const override;
  [[nodiscard]] std::expected<std::vector<HeldTask>, StoreError> list_held() const override;
  // Returns the tasks whose project id is `project_id` byte for byte, in the list_all order; the
  // empty id selects the tasks of no project.
  [[nodiscard]] std::expected<std::vector<domain::Task>, StoreError> list_by_project(
      std::string_view project_id) const override;
  [[nodiscard]] std::expected<std::vector<domain::Task>, StoreError> list_where(
      const std::function<bool(const domain::Task&)>& keep) const override;
  [[nodiscard]] std::expected<std::vector<domain::Task>, StoreError> list_mentioning(
      const MentionFilter<domain::Task>& keep) const override;
  [[nodiscard]] std::expected<std::vector<domain::Task>, StoreError> list_blocked_by(
      std::string_view blocker_id) const override;
  [[nodiscard]] std::expected<std::vector<domain::Task>, StoreError> list_readable_where(
      const std::function<bool(const domain::Task&)>& keep) const override;
  [[nodiscard]] std::expected<std::vector<TaskPosition>, StoreError> list_positions()
      const override;
  [[nodiscard]] std::expected<MoveNeighbours, StoreError> move_neighbours(
      std::string_view moving_id, std::string_view after_id,
      std::string_view before_id) const override;
  [[nodiscard]] std::expected<domain::Task, StoreError> get_by_id(
      std::string_view id) const override;

  // Writes a new task and returns it as written: a new id when it has none, the canonical
  // priority word, an empty checklist, one clock reading as creation and change time, and the
  // position 1024 after the highest stored one (1024 in an empty store). A task of the same id
  // is replaced.
  [[nodiscard]] std::expected<domain::Task, StoreError> create(domain::Task task) const override;
  // Rewrites a stored task from `task`, keeping the stored creation time, position and
  // checklist, writing the canonical priority word and stamping the change time.
  [[nodiscard]] std::expected<domain::Task, StoreError> update(domain::Task task) const override;
  // Gives each named task its new position and one common change time, in list order; the first
  // failure ends the batch and the tasks before it stay changed.
  [[nodiscard]] std::expected<void, StoreError> set_positions(
      std::span<const TaskPosition> positions) const override;
  // Runs `edit` on the stored checklist and writes the result with a new change time. When the
  // task cannot be read the edit is dropped unrun; when the edit fails nothing is written.
  [[nodiscard]] std::expected<void, StoreError> update_checklist(std::string_view id,
                                                                 ChecklistEdit edit) const override;
  // Removes the task's file; StoreError::NotFound when there is none.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;
  // Removes every file of the folder that is not a folder and not hidden.
  [[nodiscard]] std::expected<void, StoreError> purge() const;

  // Holds every task in memory and brings the task order current, a step at a time
  // (held_fill.hpp); returns false when `steps` stopped the fill.
  [[nodiscard]] bool fill_held(FillSteps& steps) const;
  // Returns how many tasks are held.
  [[nodiscard]] std::size_t held_count() const { return cache_.held_count(); }

 private:
  Tasks(std::string folder, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
        file::FileSystem& file_system);

  // Returns what `use` returns given the index brought current, or the failure a strict listing
  // meets; the caller holds the store's lock.
  template <typename Use>
  [[nodiscard]] auto with_index(Use use) const;
  // The same, passing over the task files that cannot be read (named on standard error).
  template <typename Use>
  [[nodiscard]] auto with_readable_index(Use use) const;
  // Returns the stored task in `file`.
  [[nodiscard]] std::expected<domain::Task, StoreError> read(const std::string& file) const;
  // Writes `task` to `file` and drops what was held of it.
  [[nodiscard]] std::expected<void, StoreError> write(const std::string& file,
                                                      const domain::Task& task) const;

  RecordCache<domain::Task> cache_;
  std::unique_ptr<TaskIndex> index_;
};

}  // namespace tessel::store
