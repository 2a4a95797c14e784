// The transfer records of tasks and what belongs to them (checklist items, task groups, statuses,
// deadlines, reminders, standups) and of the places that mention a deadline, with their
// conversions from the stored records. Each conversion takes the record by value and moves every
// member over unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tessel/domain/deadline.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/domain/status.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/task_group.hpp"
#include "tessel/dto/nodes.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::dto::tasks {

using content::NodeDtoList;

struct ChecklistItemDto {
  Text id;
  Text text;
  bool done = false;

  static ChecklistItemDto from(domain::ChecklistItem item);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &ChecklistItemDto::id),
                                         field("text", &ChecklistItemDto::text),
                                         field("done", &ChecklistItemDto::done));
  }
};

struct TaskDto {
  Text id;
  Text project_id;
  std::optional<Text> deadline_id;
  std::optional<Text> node_id;
  std::optional<Text> context_id;
  std::optional<Text> context_type;
  std::optional<Text> group_id;
  std::optional<Text> status_id;
  Text priority;  // the priority word as stored, also one outside the set
  std::vector<Text> depends_on;
  Text title;
  Float position;
  std::vector<ChecklistItemDto> checklist;
  std::optional<GoTime> started_at;
  std::optional<GoTime> done_at;
  FreeFormMap attributes;
  NodeDtoList nodes;
  GoTime created_at;
  GoTime updated_at;

  static TaskDto from(domain::Task task);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &TaskDto::id), field("projectId", &TaskDto::project_id),
        field("deadlineId", &TaskDto::deadline_id, kOmitWhenAbsent),
        field("nodeId", &TaskDto::node_id, kOmitWhenAbsent),
        field("contextId", &TaskDto::context_id, kOmitWhenAbsent),
        field("contextType", &TaskDto::context_type, kOmitWhenAbsent),
        field("groupId", &TaskDto::group_id, kOmitWhenAbsent),
        field("statusId", &TaskDto::status_id, kOmitWhenAbsent),
        field("priority", &TaskDto::priority),
        field("dependsOn", &TaskDto::depends_on, kOmitWhenEmpty), field("title", &TaskDto::title),
        field("position", &TaskDto::position),
        field("checklist", &TaskDto::checklist, kOmitWhenEmpty),
        field("startedAt", &TaskDto::started_at, kOmitWhenAbsent),
        field("doneAt", &TaskDto::done_at, kOmitWhenAbsent),
        field("attributes", &TaskDto::attributes, kOmitWhenEmpty),
        field("nodes", &TaskDto::nodes, kOmitWhenEmpty), field("createdAt", &TaskDto::created_at),
        field("updatedAt", &TaskDto::updated_at));
  }
};

// A task as its store holds it, shared rather than copied, and written exactly as the TaskDto made
// from it is: a listing of every task answers thousands of them, each with its content tree, and
// copying them would cost more than writing them.
struct HeldTaskDto {
  std::shared_ptr<const domain::Task> task;

  static HeldTaskDto from(std::shared_ptr<const domain::Task> task) { return {std::move(task)}; }
};

// Writes the held task as TaskDto::from of a copy of it is written.
WriteResult write_value(Compact& compact, const HeldTaskDto& held);

struct TaskGroupDto {
  Text id;
  Text project_id;
  Text name;

  static TaskGroupDto from(domain::TaskGroup group);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &TaskGroupDto::id),
                                         field("projectId", &TaskGroupDto::project_id),
                                         field("name", &TaskGroupDto::name));
  }
};

struct StatusDto {
  Text id;
  Text name;

  static StatusDto from(domain::Status status);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &StatusDto::id),
                                         field("name", &StatusDto::name));
  }
};

struct DeadlineDto {
  Text id;
  Text project_id;
  Text name;
  GoTime date;
  Text description;
  bool done = false;
  GoTime created_at;

  static DeadlineDto from(domain::Deadline deadline);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("id", &DeadlineDto::id), field("projectId", &DeadlineDto::project_id),
        field("name", &DeadlineDto::name), field("date", &DeadlineDto::date),
        field("description", &DeadlineDto::description), field("done", &DeadlineDto::done),
        field("createdAt", &DeadlineDto::created_at));
  }
};

struct ReminderDto {
  Text id;
  std::optional<Text> project_id;
  std::optional<Text> node_id;
  std::optional<Text> context_id;
  std::optional<Text> context_type;
  Text message;
  GoTime trigger_at;
  bool dismissed = false;
  GoTime created_at;

  static ReminderDto from(domain::Reminder reminder);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &ReminderDto::id),
        field("projectId", &ReminderDto::project_id, kOmitWhenAbsent),
        field("nodeId", &ReminderDto::node_id, kOmitWhenAbsent),
        field("contextId", &ReminderDto::context_id, kOmitWhenAbsent),
        field("contextType", &ReminderDto::context_type, kOmitWhenAbsent),
        field("message", &ReminderDto::message), field("triggerAt", &ReminderDto::trigger_at),
        field("dismissed", &ReminderDto::dismissed), field("createdAt", &ReminderDto::created_at));
  }
};

struct StandupDto {
  Text id;
  Text project_id;
  Text day;  // the ten-character day text, as stored
  NodeDtoList nodes;
  GoTime created_at;
  GoTime updated_at;

  static StandupDto from(domain::Standup standup);

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &StandupDto::id), field("projectId", &StandupDto::project_id),
        field("day", &StandupDto::day), field("nodes", &StandupDto::nodes, kOmitWhenEmpty),
        field("createdAt", &StandupDto::created_at), field("updatedAt", &StandupDto::updated_at));
  }
};

// A record whose rich text mentions a deadline: a wiki page, a meeting note or a topic. The
// deadline reference search fills it; it has no stored counterpart.
struct ReferenceDto {
  Text resource_type;  // "wiki", "meeting" or "topic"
  Text resource_id;
  Text resource_title;  // the title, or a topic's name

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("resourceType", &ReferenceDto::resource_type),
                                         field("resourceId", &ReferenceDto::resource_id),
                                         field("resourceTitle", &ReferenceDto::resource_title));
  }
};

}  // namespace tessel::dto::tasks

// The codec writes a held task through the writer declared above.
template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::tasks::HeldTaskDto> {
  [[nodiscard]] static WriteResult write(Compact& compact,
                                         const tessel::dto::tasks::HeldTaskDto& value) {
    return tessel::dto::tasks::write_value(compact, value);
  }
};
