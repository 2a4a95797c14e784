/*
 * Bundles what the services share: repositories, clock, ids and locks are owned, while the file
 * system is kept as a plain pointer and must outlive the bundle.
 */
#include "tessel/service/services.hpp"

#include <utility>

namespace tessel::service {

Services::Services(std::shared_ptr<const store::Repositories> repositories,
                   file::FileSystem& file_system, std::shared_ptr<clock::Clock> clock,
                   std::shared_ptr<ids::Ids> ids)
    : repositories_(std::move(repositories)),
      file_system_(&file_system),
      clock_(std::move(clock)),
      ids_(std::move(ids)),
      locks_(std::make_unique<Locks>()) {}

// Callable on an rvalue only, since it moves the whole bundle out into the result.
Services Services::with_attachments(std::shared_ptr<AttachmentReconciler> reconciler) && {
  attachments_ = std::move(reconciler);
  return std::move(*this);
}

KeyedLock::Guard Services::lock_record(std::string_view kind, std::string_view id) const {
  std::string key;
  key.reserve(kind.size() + 1 + id.size());
  // Kind "task" and id "42" give "task/42", so equal ids of different kinds lock separately.
  key.append(kind).append(1, '/').append(id);
  return locks_->records.lock(key);
}

}  // namespace tessel::service
