/*
 * Gives run_with_arguments the argument types for a task request, the names to read them under and
 * the function to call with the values. Most commands go to tasks_api, which also parses words and
 * dates; listing, setting attributes and deleting call the task service from here and convert its
 * outcome themselves. Types, names and callee parameters must agree by position: many are plain
 * strings, so two swapped names would compile unnoticed.
 */
#include "commands/tasks.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "api_outcome.hpp"
#include "commands/content_argument.hpp"
#include "commands/run_with_arguments.hpp"
#include "tasks_api.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::commands::tasks {
namespace {

using std::string;

service::TaskService task_service(const state::AppState& state) {
  return service::TaskService(state.services());
}

}  // namespace

void list_tasks(CommandRequest request) {
  run_with_arguments<>(request, {}, [](state::AppState& state) {
    return as_dtos<dto::tasks::TaskDto>(task_service(state).list_all());
  });
}

void create_task(CommandRequest request) {
  run_with_arguments<string, string, bool>(request, {"projectId", "title", "startNow"},
                                           tasks_api::create);
}

void update_task_title(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "title"}, tasks_api::update_title);
}

void add_checklist_item(CommandRequest request) {
  run_with_arguments<string, string>(request, {"taskId", "text"}, tasks_api::add_checklist_item);
}

void rename_checklist_item(CommandRequest request) {
  run_with_arguments<string, string, string>(request, {"taskId", "itemId", "text"},
                                             tasks_api::rename_checklist_item);
}

void set_checklist_item_done(CommandRequest request) {
  run_with_arguments<string, string, bool>(request, {"taskId", "itemId", "done"},
                                           tasks_api::set_checklist_item_done);
}

void delete_checklist_item(CommandRequest request) {
  run_with_arguments<string, string>(request, {"taskId", "itemId"},
                                     tasks_api::delete_checklist_item);
}

// toIndex counts places in the list without the moved item: in A, B, C, moving A to 1 gives B, A,
// C, and moving it to 9 gives B, C, A.
void move_checklist_item(CommandRequest request) {
  run_with_arguments<string, string, std::int32_t>(request, {"taskId", "itemId", "toIndex"},
                                                   tasks_api::move_checklist_item);
}

// afterId precedes beforeId as in the callee's parameters; swapped, the neighbours would change
// sides without a compile error.
void move_task(CommandRequest request) {
  run_with_arguments<string, string, string>(request, {"id", "afterId", "beforeId"},
                                             tasks_api::move_task);
}

// The date travels as text and is parsed in tasks_api, so a malformed one is refused there, not
// while arguments are read.
void set_task_started_at(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "dateIso"}, tasks_api::set_started_at);
}

void set_task_done_at(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "dateIso"}, tasks_api::set_done_at);
}

void set_task_project(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "projectId"}, tasks_api::set_project);
}

void set_task_priority(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "priority"}, tasks_api::set_priority);
}

// The order gives the direction: id gains blockerId as a blocker, so a swap would reverse the
// dependency.
void add_task_dependency(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "blockerId"}, tasks_api::add_dependency);
}

void remove_task_dependency(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "blockerId"}, tasks_api::remove_dependency);
}

void set_task_deadline(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "deadlineId"}, tasks_api::set_deadline);
}

void set_task_group(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "groupId"}, tasks_api::set_group);
}

void set_task_status(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "statusId"}, tasks_api::set_status);
}

// Kept apart from set_task_status: that one sends a custom status's id, this one a fixed word
// checked in tasks_api.
void set_task_builtin_status(CommandRequest request) {
  run_with_arguments<string, string>(request, {"id", "status"}, tasks_api::set_builtin_status);
}

void set_task_attributes(CommandRequest request) {
  run_with_arguments<string, dto::content::ContentDto>(
      request, {"id", "attributes"},
      [](state::AppState& state, const string& id, dto::content::ContentDto attributes) {
        // The DTO is taken by value so its map can be moved out. A payload without a map becomes
        // an empty AttributeMap, so the service gets a map either way.
        return or_message(task_service(state).set_attributes(
            id, std::move(attributes.map).value_or(domain::AttributeMap())));
      });
}

void delete_task(CommandRequest request) {
  run_with_arguments<string>(request, {"id"}, [](state::AppState& state, const string& id) {
    return or_message(task_service(state).delete_(id));
  });
}

}  // namespace tessel::commands::tasks
