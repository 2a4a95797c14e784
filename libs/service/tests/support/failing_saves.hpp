// Repositories that pass every call through to real ones, except that a project's node list
// cannot be saved while `fail_saves` is set: the write failure a content change must survive.
#pragma once

#include <atomic>
#include <cerrno>
#include <memory>

#include "tessel/service/repositories.hpp"

namespace tessel::service::testing {

class FailingProjectSaves final : public ProjectRepository {
 public:
  // Keeps only a reference, so `inner` must outlive this object.
  explicit FailingProjectSaves(const ProjectRepository& inner) : inner_(inner) {}

  StoreResult<std::vector<domain::Project>> list() const override { return inner_.list(); }
  StoreResult<domain::Project> get_by_id(std::string_view id) const override {
    return inner_.get_by_id(id);
  }
  StoreResult<domain::Project> create(domain::Project project) const override {
    return inner_.create(std::move(project));
  }
  StoreResult<domain::Project> update(domain::Project project) const override {
    return inner_.update(std::move(project));
  }
  StoreResult<domain::NodeList> save_nodes(std::string_view id, domain::NodeList nodes,
                                           const std::optional<GoTime>& changed_at) const override {
    // The failure returns before the inner call, so the stored node list stays as it was and
    // `nodes` is dropped. The other writes, `update` among them, still succeed while the flag is
    // set.
    if (fail_saves)
      return std::unexpected(
          store::StoreError::io("project.json.tmp", file::OsError::from_code(ENOSPC)));
    return inner_.save_nodes(id, std::move(nodes), changed_at);
  }
  StoreResult<void> delete_(std::string_view id) const override { return inner_.delete_(id); }

  // Mutable because the repositories are handed out as const, and a test flips the flag through
  // such a reference. Atomic so that it can be flipped while another thread is saving.
  mutable std::atomic<bool> fail_saves = false;

 private:
  const ProjectRepository& inner_;
};

class FailingSaves final : public Repositories {
 public:
  // The project repository is taken from the member `inner_`, since the parameter `inner` has been
  // moved from by then.
  explicit FailingSaves(std::shared_ptr<const Repositories> inner)
      : inner_(std::move(inner)), projects_(inner_->projects()) {}

  const ProjectRepository& projects() const override { return projects_; }
  const WikiRepository& wiki() const override { return inner_->wiki(); }
  const MeetingRepository& meetings() const override { return inner_->meetings(); }
  const ActorRepository& actors() const override { return inner_->actors(); }
  const TaskRepository& tasks() const override { return inner_->tasks(); }
  const TopicRepository& topics() const override { return inner_->topics(); }
  const StandupRepository& standups() const override { return inner_->standups(); }
  const TaskGroupRepository& task_groups() const override { return inner_->task_groups(); }
  const StatusRepository& statuses() const override { return inner_->statuses(); }
  const DeadlineRepository& deadlines() const override { return inner_->deadlines(); }
  const ReminderRepository& reminders() const override { return inner_->reminders(); }
  const ThreadRepository& threads() const override { return inner_->threads(); }
  const MessageRepository& messages() const override { return inner_->messages(); }

  // Gives the concrete type, through which a test reaches `fail_saves`; `projects()` shows the
  // same object only as a `ProjectRepository`.
  const FailingProjectSaves& failing_projects() const { return projects_; }

 private:
  // Must stay declared before `projects_`: members are initialised in declaration order, and
  // `projects_` is built from this pointer. Holding it also keeps the real repositories alive for
  // the reference inside `projects_`.
  std::shared_ptr<const Repositories> inner_;
  FailingProjectSaves projects_;
};

}  // namespace tessel::service::testing
