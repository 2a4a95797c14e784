// A task, the workspace's work item, stored in the global task folder, and the entries of its
// checklist.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/domain/closed.hpp"
#include "tessel/domain/node.hpp"

namespace tessel::domain {

// One entry of a task's checklist.
struct ChecklistItem {
  std::string id;
  std::string text;
  bool done = false;

  bool operator==(const ChecklistItem&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &ChecklistItem::id),
                                         field("text", &ChecklistItem::text),
                                         field("done", &ChecklistItem::done));
  }
};

struct Task {
  std::string id;
  std::string project_id;
  std::optional<std::string> deadline_id;
  std::optional<std::string> node_id;       // a content node the task is tied to
  std::optional<std::string> context_id;    // a record the task is tied to
  std::optional<std::string> context_type;  // that record's kind, as a context type word
  std::optional<std::string> group_id;
  std::optional<std::string> status_id;
  Closed<TaskPriority> priority;
  std::vector<std::string> depends_on;  // ids of the tasks this one waits for
  std::string title;
  double position = 0;  // the manual order key
  std::vector<ChecklistItem> checklist;
  std::optional<GoTime> started_at;
  std::optional<GoTime> done_at;
  AttributeMap attributes;
  NodeList nodes;
  GoTime created_at;
  GoTime updated_at;

  // Returns the stored priority word as a priority; a word outside the set counts as "none".
  TaskPriority priority_or_none() const { return priority.kind().value_or(TaskPriority::kNone); }

  bool operator==(const Task&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Task::id), field("projectId", &Task::project_id),
        field("deadlineId", &Task::deadline_id, kOmitWhenAbsent),
        field("nodeId", &Task::node_id, kOmitWhenAbsent),
        field("contextId", &Task::context_id, kOmitWhenAbsent),
        field("contextType", &Task::context_type, kOmitWhenAbsent),
        field("groupId", &Task::group_id, kOmitWhenAbsent),
        field("statusId", &Task::status_id, kOmitWhenAbsent), field("priority", &Task::priority),
        field("dependsOn", &Task::depends_on, kOmitWhenEmpty), field("title", &Task::title),
        field("position", &Task::position), field("checklist", &Task::checklist, kOmitWhenEmpty),
        field("startedAt", &Task::started_at, kOmitWhenAbsent),
        field("doneAt", &Task::done_at, kOmitWhenAbsent),
        field("attributes", &Task::attributes, kOmitWhenEmpty),
        field("nodes", &Task::nodes, kOmitWhenEmpty), field("createdAt", &Task::created_at),
        field("updatedAt", &Task::updated_at));
  }
};

}  // namespace tessel::domain
