// The repository interfaces: how the workspace services reach records. `Repositories` hands out
// one repository per record kind; each store implements the interface of its own kind and
// `Stores` implements `Repositories`, so a service sees the stores only through these. Every
// operation may be called from any number of threads at once; each store orders its own calls
// with its own lock, and no lock is held between two calls.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/actor.hpp"
#include "tessel/domain/day.hpp"
#include "tessel/domain/deadline.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/mentions.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/domain/status.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/task_group.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/store/error.hpp"
#include "tessel/time/time.hpp"

namespace tessel::store {

template <typename T>
using StoreResult = std::expected<T, StoreError>;
using time::GoTime;

// One entry of a batch of position changes: the task's id and its new position.
struct TaskPosition {
  std::string id;
  double position = 0;

  bool operator==(const TaskPosition&) const = default;
};

// Where a task dropped between two neighbours lands, as the task order without the moving task
// shows it: the positions of the tasks right below and right above the drop, either absent at an
// end of the order. The drop is right after the `after` task, and right before the `before` task
// when that lies further on (tasks between the two are skipped over); a `before` at or above
// `after` is read as the task right after `after`.
struct MoveNeighbours {
  // Whether the moving task and every neighbour named are among the tasks.
  bool found = false;
  std::optional<double> below;
  std::optional<double> above;

  bool operator==(const MoveNeighbours&) const = default;
};

// A task as its store holds it, shared rather than copied. A held task never changes: a change
// of its file is held as a new one, so a holder may keep it as long as it likes.
using HeldTask = std::shared_ptr<const domain::Task>;

// Accepts a record by what its rich text mentions, the record itself at hand; a listing through one
// copies only the records it accepts and walks the content of none.
template <typename Record>
using MentionFilter = std::function<bool(const Record&, const domain::Mentions&)>;

using Checklist = std::vector<domain::ChecklistItem>;
// A one-shot change of a task's checklist: given the stored checklist, it returns the new one or
// an error. It runs inside the task store's exclusive lock, so it must not call the task store.
using ChecklistEdit = std::move_only_function<std::expected<Checklist, StoreError>(Checklist)>;

class ProjectRepository {
 public:
  virtual ~ProjectRepository() = default;
  // Every project, each with an empty node list, oldest first.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Project>> list() const = 0;
  [[nodiscard]] virtual StoreResult<domain::Project> get_by_id(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Project> create(domain::Project project) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Project> update(domain::Project project) const = 0;
  // Replaces the project's nodes; `changed_at`, when given, becomes its change time.
  [[nodiscard]] virtual StoreResult<domain::NodeList> save_nodes(
      std::string_view id, domain::NodeList nodes,
      const std::optional<GoTime>& changed_at) const = 0;
  // Removes the project's folder with everything filed in it.
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

// The operations shared by wiki pages and meeting notes: records kept in their project's folder,
// each with a content tree.
template <typename Record>
class ProjectHeldContentRepository {
 public:
  virtual ~ProjectHeldContentRepository() = default;
  // The project's records, each with an empty node list, in the kind's order.
  [[nodiscard]] virtual StoreResult<std::vector<Record>> list_by_project(
      std::string_view project_id) const = 0;
  // The project's records that `keep` accepts, nodes included, in the kind's order.
  [[nodiscard]] virtual StoreResult<std::vector<Record>> list_mentioning(
      std::string_view project_id, const MentionFilter<Record>& keep) const = 0;
  [[nodiscard]] virtual StoreResult<Record> get_by_id(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<Record> create(Record record) const = 0;
  [[nodiscard]] virtual StoreResult<Record> update(Record record) const = 0;
  [[nodiscard]] virtual StoreResult<domain::NodeList> save_nodes(
      std::string_view id, domain::NodeList nodes,
      const std::optional<GoTime>& changed_at) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

using WikiRepository = ProjectHeldContentRepository<domain::WikiPage>;
using MeetingRepository = ProjectHeldContentRepository<domain::MeetingNote>;

class ActorRepository {
 public:
  virtual ~ActorRepository() = default;
  [[nodiscard]] virtual StoreResult<std::vector<domain::Actor>> list_by_project(
      std::string_view project_id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Actor> get_by_id(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Actor> create(domain::Actor actor) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Actor> update(domain::Actor actor) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class TaskRepository {
 public:
  virtual ~TaskRepository() = default;
  // The project's tasks in the task order (position, creation time, id); strict listing.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Task>> list_by_project(
      std::string_view project_id) const = 0;
  // Every task in the task order; strict listing.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Task>> list_all() const = 0;
  // Every task in the task order as held, without a copy of any; strict listing.
  [[nodiscard]] virtual StoreResult<std::vector<HeldTask>> list_held() const = 0;
  // The tasks `keep` accepts, in the task order; strict listing. Only those are copied.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Task>> list_where(
      const std::function<bool(const domain::Task&)>& keep) const = 0;
  // The tasks `keep` accepts, in the task order; strict listing.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Task>> list_mentioning(
      const MentionFilter<domain::Task>& keep) const = 0;
  // The tasks whose dependencies name `blocker_id`, in the task order. Lenient: a task file that
  // cannot be read is passed over and named on standard error, since this serves the clean-up
  // after a delete, which one damaged task file must not fail once the delete is done.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Task>> list_blocked_by(
      std::string_view blocker_id) const = 0;
  // The tasks `keep` accepts, in the task order, leniently as list_blocked_by: for the clean-ups
  // after a group, status or deadline is deleted.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Task>> list_readable_where(
      const std::function<bool(const domain::Task&)>& keep) const = 0;
  // The id and position of every task, in the task order; strict listing.
  [[nodiscard]] virtual StoreResult<std::vector<TaskPosition>> list_positions() const = 0;
  // The neighbours of the task `moving_id` dropped right after `after_id` and right before
  // `before_id` (an empty id: that side is not given), found without listing the order; strict
  // listing.
  [[nodiscard]] virtual StoreResult<MoveNeighbours> move_neighbours(
      std::string_view moving_id, std::string_view after_id, std::string_view before_id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Task> get_by_id(std::string_view id) const = 0;
  // Writes a new task after the last position of all tasks.
  [[nodiscard]] virtual StoreResult<domain::Task> create(domain::Task task) const = 0;
  // Rewrites a stored task, keeping its creation time, position and checklist.
  [[nodiscard]] virtual StoreResult<domain::Task> update(domain::Task task) const = 0;
  // Runs `edit` on the stored checklist and writes the result, all under the store's lock.
  [[nodiscard]] virtual StoreResult<void> update_checklist(std::string_view id,
                                                           ChecklistEdit edit) const = 0;
  // Gives each named task its new position, in list order, stopping at the first failure.
  [[nodiscard]] virtual StoreResult<void> set_positions(
      std::span<const TaskPosition> positions) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class TopicRepository {
 public:
  virtual ~TopicRepository() = default;
  // The project's topics, each with empty node and link lists, oldest first.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Topic>> list_by_project(
      std::string_view project_id) const = 0;
  // The project's topics that `keep` accepts, whole, oldest first.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Topic>> list_mentioning(
      std::string_view project_id, const MentionFilter<domain::Topic>& keep) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Topic> get_by_id(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Topic> create(domain::Topic topic) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Topic> update(domain::Topic topic) const = 0;
  [[nodiscard]] virtual StoreResult<domain::NodeList> save_nodes(
      std::string_view id, domain::NodeList nodes,
      const std::optional<GoTime>& changed_at) const = 0;
  // Adds the link to the topic its topic id names.
  [[nodiscard]] virtual StoreResult<void> add_link(domain::TopicLink link) const = 0;
  [[nodiscard]] virtual StoreResult<void> remove_link(std::string_view topic_id,
                                                      std::string_view link_id) const = 0;
  // Replaces the topic's rich-text description and stamps its change time.
  [[nodiscard]] virtual StoreResult<void> save_description_nodes(
      std::string_view id, gocompat::json::RawJson description_nodes) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class StandupRepository {
 public:
  virtual ~StandupRepository() = default;
  // The project's standups, each with an empty node list, newest day first.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Standup>> list_by_project(
      std::string_view project_id) const = 0;
  // The project's standups that `keep` accepts, whole, newest day first.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Standup>> list_mentioning(
      std::string_view project_id, const MentionFilter<domain::Standup>& keep) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Standup> get_by_id(std::string_view id) const = 0;
  // The project's standup of `day`; StoreError::NotFound when it has none.
  [[nodiscard]] virtual StoreResult<domain::Standup> get_by_day(std::string_view project_id,
                                                                const domain::Day& day) const = 0;
  // Refused without a project; StoreError::AlreadyExists for a second standup of one day.
  [[nodiscard]] virtual StoreResult<domain::Standup> create(domain::Standup standup) const = 0;
  // Replaces the standup's nodes and stamps its change time.
  [[nodiscard]] virtual StoreResult<domain::NodeList> save_nodes(std::string_view id,
                                                                 domain::NodeList nodes) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class TaskGroupRepository {
 public:
  virtual ~TaskGroupRepository() = default;
  [[nodiscard]] virtual StoreResult<std::vector<domain::TaskGroup>> list_all() const = 0;
  [[nodiscard]] virtual StoreResult<std::vector<domain::TaskGroup>> list_by_project(
      std::string_view project_id) const = 0;
  // StoreError::NotFound whenever the group's file cannot be read.
  [[nodiscard]] virtual StoreResult<domain::TaskGroup> get_by_id(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::TaskGroup> create(domain::TaskGroup group) const = 0;
  [[nodiscard]] virtual StoreResult<void> rename(std::string_view id,
                                                 std::string_view name) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class StatusRepository {
 public:
  virtual ~StatusRepository() = default;
  [[nodiscard]] virtual StoreResult<std::vector<domain::Status>> list_all() const = 0;
  [[nodiscard]] virtual StoreResult<domain::Status> create(domain::Status status) const = 0;
  [[nodiscard]] virtual StoreResult<void> rename(std::string_view id,
                                                 std::string_view name) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class DeadlineRepository {
 public:
  virtual ~DeadlineRepository() = default;
  // The project's deadlines, earliest date first.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Deadline>> list_by_project(
      std::string_view project_id) const = 0;
  // The deadlines of every folder of the data folder, earliest date first.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Deadline>> list_all() const = 0;
  [[nodiscard]] virtual StoreResult<domain::Deadline> get_by_id(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Deadline> create(domain::Deadline deadline) const = 0;
  // Rewrites a stored deadline, keeping its creation time and done flag.
  [[nodiscard]] virtual StoreResult<domain::Deadline> update(domain::Deadline deadline) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Deadline> set_done(std::string_view id,
                                                               bool done) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class ReminderRepository {
 public:
  virtual ~ReminderRepository() = default;
  // Every readable reminder by trigger time, then id; damaged files are left out.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Reminder>> list_all() const = 0;
  [[nodiscard]] virtual StoreResult<domain::Reminder> get_by_id(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Reminder> create(domain::Reminder reminder) const = 0;
  // Replaces the stored reminder's message and trigger time.
  [[nodiscard]] virtual StoreResult<void> update(std::string_view id, std::string_view message,
                                                 const GoTime& trigger_at) const = 0;
  [[nodiscard]] virtual StoreResult<void> dismiss(std::string_view id) const = 0;
  [[nodiscard]] virtual StoreResult<void> undismiss(std::string_view id) const = 0;
  // Gives every reminder of the context `context_id` the project `project_id`, or none.
  [[nodiscard]] virtual StoreResult<void> rehome_context(
      std::string_view context_id, const std::optional<std::string>& project_id) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
  // Removes every reminder that names the project.
  [[nodiscard]] virtual StoreResult<void> delete_by_project(std::string_view project_id) const = 0;
};

class ThreadRepository {
 public:
  virtual ~ThreadRepository() = default;
  // The topic's threads, oldest first; refused when no project holds the topic.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Thread>> list_by_topic(
      std::string_view topic_id) const = 0;
  // The threads filed in the project's folder, of whatever topic, oldest first; a missing folder
  // is empty.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Thread>> list_by_project(
      std::string_view project_id) const = 0;
  // Files the thread in the project that holds its topic.
  [[nodiscard]] virtual StoreResult<domain::Thread> create(domain::Thread thread) const = 0;
  [[nodiscard]] virtual StoreResult<void> rename(std::string_view id,
                                                 std::string_view name) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

class MessageRepository {
 public:
  virtual ~MessageRepository() = default;
  // The thread's messages, oldest first; refused when no project holds the thread.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Message>> list_by_thread(
      std::string_view thread_id) const = 0;
  // The messages filed in the project's folder, of whatever thread, that `keep` accepts, oldest
  // first; a missing folder is empty.
  [[nodiscard]] virtual StoreResult<std::vector<domain::Message>> list_mentioning(
      std::string_view project_id, const MentionFilter<domain::Message>& keep) const = 0;
  [[nodiscard]] virtual StoreResult<domain::Message> get_by_id(std::string_view id) const = 0;
  // Files the message in the project that holds its thread.
  [[nodiscard]] virtual StoreResult<domain::Message> create(domain::Message message) const = 0;
  [[nodiscard]] virtual StoreResult<void> delete_(std::string_view id) const = 0;
};

// One repository per record kind. The accessors do no input or output and cannot fail; each
// returns the same repository every time, borrowed for as long as the aggregate lives.
class Repositories {
 public:
  virtual ~Repositories() = default;
  virtual const ProjectRepository& projects() const = 0;
  virtual const WikiRepository& wiki() const = 0;
  virtual const MeetingRepository& meetings() const = 0;
  virtual const ActorRepository& actors() const = 0;
  virtual const TaskRepository& tasks() const = 0;
  virtual const TopicRepository& topics() const = 0;
  virtual const StandupRepository& standups() const = 0;
  virtual const TaskGroupRepository& task_groups() const = 0;
  virtual const StatusRepository& statuses() const = 0;
  virtual const DeadlineRepository& deadlines() const = 0;
  virtual const ReminderRepository& reminders() const = 0;
  virtual const ThreadRepository& threads() const = 0;
  virtual const MessageRepository& messages() const = 0;
};

}  // namespace tessel::store
