// Services, the one container through which every workspace service reaches the rest of the
// system: the record repositories, the file system, the clock, the id source, the attachment
// reconciler and the locks of the service layer. It is built once over an open data folder and then
// shared read-only by every command thread; each service (TaskService, ProjectService, ...) is a
// plain view made over it for one call.
//
// Locks, in the order they are taken (a thread never takes an earlier one while holding a later
// one): the projects' lock (shared by every create under a project, alone by a project's
// deletion), the dependency lock (adding a task dependency), one record's key in `record_locks` (a
// read-change-write of that record), the move lock (a task move), then a store's own lock, one
// repository call at a time. A thread holds at most one record key at a time.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/service/attachment_reconciler.hpp"
#include "tessel/service/keyed_lock.hpp"
#include "tessel/store/repositories.hpp"

namespace tessel::service {

class Services {
 public:
  // Returns a container over `repositories`, with no reconciler and every lock free. Files the
  // services read outside the records (a project's image, a linked markdown file) are read
  // through `file_system`, which must outlive the container.
  Services(std::shared_ptr<const store::Repositories> repositories, file::FileSystem& file_system,
           std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids);

  Services(Services&&) noexcept = default;
  Services& operator=(Services&&) noexcept = default;

  // Returns the container with `reconciler` installed in place of any earlier one.
  [[nodiscard]] Services with_attachments(std::shared_ptr<AttachmentReconciler> reconciler) &&;

  const store::Repositories& repositories() const { return *repositories_; }
  file::FileSystem& file_system() const { return *file_system_; }
  clock::Clock& clock() const { return *clock_; }
  ids::Ids& ids() const { return *ids_; }
  // Returns the reconciler, or null before with_attachments installed one.
  AttachmentReconciler* attachments() const { return attachments_.get(); }

  // Serialises task moves: a move may renumber every task.
  std::mutex& move_lock() const { return locks_->move; }
  // Serialises additions of task dependencies, so that two of them cannot both pass the circle
  // check and close a circle together.
  std::mutex& dependency_lock() const { return locks_->dependency; }
  // Held shared by a create under a project from the check that its project exists to its write,
  // and alone by a project's deletion, so that no record is filed under a project as it goes.
  std::shared_mutex& projects_lock() const { return locks_->projects; }
  // Returns a guard over the record of `kind` (a fixed word such as "task") and `id`: every
  // read-change-write of that record holds it, so no change made between a read and its write
  // is lost.
  [[nodiscard]] KeyedLock::Guard lock_record(std::string_view kind, std::string_view id) const;
  // Returns how many record keys are held or waited for.
  [[nodiscard]] std::size_t record_keys_in_use() const { return locks_->records.keys_in_use(); }

 private:
  struct Locks {
    std::shared_mutex projects;
    std::mutex move;
    std::mutex dependency;
    KeyedLock records;
  };

  std::shared_ptr<const store::Repositories> repositories_;
  file::FileSystem* file_system_;
  std::shared_ptr<clock::Clock> clock_;
  std::shared_ptr<ids::Ids> ids_;
  std::shared_ptr<AttachmentReconciler> attachments_;
  std::unique_ptr<Locks> locks_;
};

}  // namespace tessel::service
