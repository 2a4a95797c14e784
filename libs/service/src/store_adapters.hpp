// One repository per store: each operation forwards to the store's operation of the same name
// with the same arguments and answers its result unchanged. Each adapter borrows its store, which
// must outlive it.
#pragma once

#include "tessel/service/repositories.hpp"
#include "tessel/store/deadlines.hpp"
#include "tessel/store/project_records.hpp"
#include "tessel/store/projects.hpp"
#include "tessel/store/reminders.hpp"
#include "tessel/store/standups.hpp"
#include "tessel/store/statuses.hpp"
#include "tessel/store/task_groups.hpp"
#include "tessel/store/tasks.hpp"
#include "tessel/store/threads.hpp"
#include "tessel/store/topics.hpp"

namespace tessel::service::adapters {

// Lets callers that know just the `TaskRepository` interface reach the task store by virtual
// dispatch. Nothing is cached here, so each read goes to the store again.
class Tasks final : public TaskRepository {
 public:
  // Explicit, so that a store never turns into an adapter unnoticed. Since only a reference is
  // kept, a temporary store passed here would leave it dangling.
  explicit Tasks(const store::Tasks& store) : store_(store) {}
  StoreResult<std::vector<domain::Task>> list_by_project(
      std::string_view project_id) const override {
    return store_.list_by_project(project_id);
  }
  StoreResult<std::vector<domain::Task>> list_all() const override { return store_.list_all(); }
  StoreResult<domain::Task> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  // The record is taken by value and moved on: a caller that gives up its own task pays for moves,
  // and one that passes an lvalue keeps its copy. The other operations that take records by value
  // work the same way.
  StoreResult<domain::Task> create(domain::Task task) const override {
    return store_.create(std::move(task));
  }
  StoreResult<domain::Task> update(domain::Task task) const override {
    return store_.update(std::move(task));
  }
  // The edit itself travels down, not a finished checklist, so applying it to the current
  // checklist is left to the store.
  StoreResult<void> update_checklist(std::string_view id,
                                     store::ChecklistEdit edit) const override {
    return store_.update_checklist(id, std::move(edit));
  }
  // The span does not own its elements, so the caller's array must stay alive until the call
  // returns. The batch goes down in one call, which leaves it to the store how the positions are
  // written together.
  StoreResult<void> set_positions(std::span<const store::TaskPosition> positions) const override {
    return store_.set_positions(positions);
  }
  // The trailing underscore is there because `delete` is a C++ keyword.
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  // Being const, the reference admits const store operations only, and the writes above are among
  // them. A const adapter therefore does not mean unchanging records. A copied adapter refers to
  // the same store, and assignment is not possible.
  const store::Tasks& store_;
};

// Gives access to task groups, across all projects or for one of them. `TaskGroupService` builds a
// new group with an empty id and returns what `create` answers, so the answer and not the argument
// is the record to use.
class TaskGroups final : public TaskGroupRepository {
 public:
  explicit TaskGroups(const store::TaskGroups& store) : store_(store) {}
  StoreResult<std::vector<domain::TaskGroup>> list_all() const override {
    return store_.list_all();
  }
  StoreResult<std::vector<domain::TaskGroup>> list_by_project(
      std::string_view project_id) const override {
    return store_.list_by_project(project_id);
  }
  StoreResult<domain::TaskGroup> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  StoreResult<domain::TaskGroup> create(domain::TaskGroup group) const override {
    return store_.create(std::move(group));
  }
  // Neither view is copied here, so the characters behind both must live until the store has
  // returned.
  StoreResult<void> rename(std::string_view id, std::string_view name) const override {
    return store_.rename(id, name);
  }
  // Nothing is done here about tasks that refer to the group: `TaskGroupService::delete_` clears
  // those references in a second step, once this one has succeeded.
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::TaskGroups& store_;
};

// Statuses are listed for the whole store, with no project to narrow them, and there is no lookup
// by id: a caller that needs a single status has to pick it from the list.
class Statuses final : public StatusRepository {
 public:
  explicit Statuses(const store::Statuses& store) : store_(store) {}
  StoreResult<std::vector<domain::Status>> list_all() const override { return store_.list_all(); }
  StoreResult<domain::Status> create(domain::Status status) const override {
    return store_.create(std::move(status));
  }
  StoreResult<void> rename(std::string_view id, std::string_view name) const override {
    return store_.rename(id, name);
  }
  // As with groups, references held by tasks are cleared afterwards by the service, not here.
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Statuses& store_;
};

// Besides the usual reads and writes, reminders have narrow operations that name a reminder, a
// context or a project and answer only success or an error. A caller that needs the changed record
// must read it again.
class Reminders final : public ReminderRepository {
 public:
  explicit Reminders(const store::Reminders& store) : store_(store) {}
  StoreResult<std::vector<domain::Reminder>> list_all() const override { return store_.list_all(); }
  StoreResult<domain::Reminder> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  StoreResult<domain::Reminder> create(domain::Reminder reminder) const override {
    return store_.create(std::move(reminder));
  }
  // Takes the message and the trigger time instead of a whole reminder, so no other field can be
  // overwritten with a stale value through this call.
  StoreResult<void> update(std::string_view id, std::string_view message,
                           const GoTime& trigger_at) const override {
    return store_.update(id, message, trigger_at);
  }
  StoreResult<void> dismiss(std::string_view id) const override { return store_.dismiss(id); }
  StoreResult<void> undismiss(std::string_view id) const override { return store_.undismiss(id); }
  // The optional is passed on as it is, so having no project stays distinct from having a project
  // whose id is an empty string.
  StoreResult<void> rehome_context(std::string_view context_id,
                                   const std::optional<std::string>& project_id) const override {
    return store_.rehome_context(context_id, project_id);
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }
  // One call covers the whole project, whereas `TaskGroupService::delete_by_project` deletes its
  // groups one at a time.
  StoreResult<void> delete_by_project(std::string_view project_id) const override {
    return store_.delete_by_project(project_id);
  }

 private:
  const store::Reminders& store_;
};

// Projects have two ways to be written: `update` takes the whole record, while `save_nodes` takes
// the content alone and leaves the caller free of the other fields.
class Projects final : public ProjectRepository {
 public:
  explicit Projects(const store::Projects& store) : store_(store) {}
  StoreResult<std::vector<domain::Project>> list() const override { return store_.list(); }
  StoreResult<domain::Project> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  StoreResult<domain::Project> create(domain::Project project) const override {
    return store_.create(std::move(project));
  }
  StoreResult<domain::Project> update(domain::Project project) const override {
    return store_.update(std::move(project));
  }
  // The list given in has been moved away, so the list in the answer is the one to go on with. An
  // empty `changed_at` is forwarded too, and what it means is settled by the store.
  StoreResult<domain::NodeList> save_nodes(std::string_view id, domain::NodeList nodes,
                                           const std::optional<GoTime>& changed_at) const override {
    return store_.save_nodes(id, std::move(nodes), changed_at);
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Projects& store_;
};

// Wiki pages and meeting notes: the same six operations over `Store`.
template <typename Record, typename Store>
class ProjectHeldContent final : public ProjectHeldContentRepository<Record> {
 public:
  // `Store` needs no common base class, as its calls are resolved at compile time. A type that
  // lacks one of the six operations, or has it without const, fails to compile here instead of
  // failing at run time.
  explicit ProjectHeldContent(const Store& store) : store_(store) {}
  StoreResult<std::vector<Record>> list_by_project(std::string_view project_id) const override {
    return store_.list_by_project(project_id);
  }
  StoreResult<Record> get_by_id(std::string_view id) const override { return store_.get_by_id(id); }
  StoreResult<Record> create(Record record) const override {
    return store_.create(std::move(record));
  }
  StoreResult<Record> update(Record record) const override {
    return store_.update(std::move(record));
  }
  StoreResult<domain::NodeList> save_nodes(std::string_view id, domain::NodeList nodes,
                                           const std::optional<GoTime>& changed_at) const override {
    return store_.save_nodes(id, std::move(nodes), changed_at);
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  // The reference has the concrete store type, so the one virtual call is the one into this
  // adapter.
  const Store& store_;
};

using Wiki = ProjectHeldContent<domain::WikiPage, store::Wiki>;
using Meetings = ProjectHeldContent<domain::MeetingNote, store::Meetings>;

// Actors have no separate operation for content, so a change to one goes through `update` as a
// whole record. A caller that changes a single field must therefore supply the others as well.
class Actors final : public ActorRepository {
 public:
  explicit Actors(const store::Actors& store) : store_(store) {}
  StoreResult<std::vector<domain::Actor>> list_by_project(
      std::string_view project_id) const override {
    return store_.list_by_project(project_id);
  }
  StoreResult<domain::Actor> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  StoreResult<domain::Actor> create(domain::Actor actor) const override {
    return store_.create(std::move(actor));
  }
  StoreResult<domain::Actor> update(domain::Actor actor) const override {
    return store_.update(std::move(actor));
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Actors& store_;
};

// Topics have the widest interface here: besides the whole record, their content, their
// description and their links can each be written on their own, without sending the rest of the
// topic along.
class Topics final : public TopicRepository {
 public:
  explicit Topics(const store::Topics& store) : store_(store) {}
  StoreResult<std::vector<domain::Topic>> list_by_project(
      std::string_view project_id) const override {
    return store_.list_by_project(project_id);
  }
  StoreResult<domain::Topic> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  StoreResult<domain::Topic> create(domain::Topic topic) const override {
    return store_.create(std::move(topic));
  }
  StoreResult<domain::Topic> update(domain::Topic topic) const override {
    return store_.update(std::move(topic));
  }
  StoreResult<domain::NodeList> save_nodes(std::string_view id, domain::NodeList nodes,
                                           const std::optional<GoTime>& changed_at) const override {
    return store_.save_nodes(id, std::move(nodes), changed_at);
  }
  // The link arrives as one record, which is moved on, while removal below needs no more than two
  // ids.
  StoreResult<void> add_link(domain::TopicLink link) const override {
    return store_.add_link(std::move(link));
  }
  // Both parameters are string views, so swapping them would still compile: the topic comes first,
  // then the link.
  StoreResult<void> remove_link(std::string_view topic_id,
                                std::string_view link_id) const override {
    return store_.remove_link(topic_id, link_id);
  }
  // The description travels as raw JSON, and it is neither decoded nor checked at this level.
  StoreResult<void> save_description_nodes(
      std::string_view id, gocompat::json::RawJson description_nodes) const override {
    return store_.save_description_nodes(id, std::move(description_nodes));
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Topics& store_;
};

// Standups have no `update`: once one is created, its content is replaced through `save_nodes`,
// and no operation here takes a new project or day for it.
class Standups final : public StandupRepository {
 public:
  explicit Standups(const store::Standups& store) : store_(store) {}
  StoreResult<std::vector<domain::Standup>> list_by_project(
      std::string_view project_id) const override {
    return store_.list_by_project(project_id);
  }
  StoreResult<domain::Standup> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  // Finds a standup by project and day together, for callers that have no id yet.
  // `StandupService::day` relies on it.
  StoreResult<domain::Standup> get_by_day(std::string_view project_id,
                                          const domain::Day& day) const override {
    return store_.get_by_day(project_id, day);
  }
  StoreResult<domain::Standup> create(domain::Standup standup) const override {
    return store_.create(std::move(standup));
  }
  // Takes no change time, unlike the `save_nodes` of projects, topics and project-held content.
  StoreResult<domain::NodeList> save_nodes(std::string_view id,
                                           domain::NodeList nodes) const override {
    return store_.save_nodes(id, std::move(nodes));
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Standups& store_;
};

// Deadlines can be read for one project or across all of them. Both lists come from the store as
// they are, with no sorting or filtering added.
class Deadlines final : public DeadlineRepository {
 public:
  explicit Deadlines(const store::Deadlines& store) : store_(store) {}
  StoreResult<std::vector<domain::Deadline>> list_by_project(
      std::string_view project_id) const override {
    return store_.list_by_project(project_id);
  }
  StoreResult<std::vector<domain::Deadline>> list_all() const override { return store_.list_all(); }
  StoreResult<domain::Deadline> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  StoreResult<domain::Deadline> create(domain::Deadline deadline) const override {
    return store_.create(std::move(deadline));
  }
  StoreResult<domain::Deadline> update(domain::Deadline deadline) const override {
    return store_.update(std::move(deadline));
  }
  // Sets the flag to the given value instead of flipping it, and answers the deadline, so the
  // caller needs no second read.
  StoreResult<domain::Deadline> set_done(std::string_view id, bool done) const override {
    return store_.set_done(id, done);
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Deadlines& store_;
};

// Threads are reached through their topic. There is no lookup by id, and the name is the one thing
// that can be changed afterwards.
class Threads final : public ThreadRepository {
 public:
  explicit Threads(const store::Threads& store) : store_(store) {}
  StoreResult<std::vector<domain::Thread>> list_by_topic(std::string_view topic_id) const override {
    return store_.list_by_topic(topic_id);
  }
  StoreResult<domain::Thread> create(domain::Thread thread) const override {
    return store_.create(std::move(thread));
  }
  StoreResult<void> rename(std::string_view id, std::string_view name) const override {
    return store_.rename(id, name);
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Threads& store_;
};

// Messages are reached through their thread or by id. They can be created and deleted, but no
// operation here edits one.
class Messages final : public MessageRepository {
 public:
  explicit Messages(const store::Messages& store) : store_(store) {}
  StoreResult<std::vector<domain::Message>> list_by_thread(
      std::string_view thread_id) const override {
    return store_.list_by_thread(thread_id);
  }
  StoreResult<domain::Message> get_by_id(std::string_view id) const override {
    return store_.get_by_id(id);
  }
  StoreResult<domain::Message> create(domain::Message message) const override {
    return store_.create(std::move(message));
  }
  StoreResult<void> delete_(std::string_view id) const override { return store_.delete_(id); }

 private:
  const store::Messages& store_;
};

}  // namespace tessel::service::adapters
