#include "tessel/dto/tasks.hpp"

#include <utility>

namespace tessel::dto::tasks {

ChecklistItemDto ChecklistItemDto::from(domain::ChecklistItem item) {
  return {std::move(item.id), std::move(item.text), item.done};
}

TaskDto TaskDto::from(domain::Task task) {
  TaskDto converted;
  converted.id = std::move(task.id);
  converted.project_id = std::move(task.project_id);
  converted.deadline_id = std::move(task.deadline_id);
  converted.node_id = std::move(task.node_id);
  converted.context_id = std::move(task.context_id);
  converted.context_type = std::move(task.context_type);
  converted.group_id = std::move(task.group_id);
  converted.status_id = std::move(task.status_id);
  converted.priority = std::move(task.priority.text());
  converted.depends_on = texts(std::move(task.depends_on));
  converted.title = std::move(task.title);
  converted.position = {task.position};
  converted.checklist = from_each<ChecklistItemDto>(std::move(task.checklist));
  converted.started_at = task.started_at;
  converted.done_at = task.done_at;
  converted.attributes = std::move(task.attributes);
  converted.nodes = content::nodes(std::move(task.nodes));
  converted.created_at = task.created_at;
  converted.updated_at = task.updated_at;
  return converted;
}

TaskGroupDto TaskGroupDto::from(domain::TaskGroup group) {
  return {std::move(group.id), std::move(group.project_id), std::move(group.name)};
}

StatusDto StatusDto::from(domain::Status status) {
  return {std::move(status.id), std::move(status.name)};
}

DeadlineDto DeadlineDto::from(domain::Deadline deadline) {
  return {std::move(deadline.id), std::move(deadline.project_id),  std::move(deadline.name),
          deadline.date,          std::move(deadline.description), deadline.done,
          deadline.created_at};
}

ReminderDto ReminderDto::from(domain::Reminder reminder) {
  ReminderDto converted;
  converted.id = std::move(reminder.id);
  converted.project_id = std::move(reminder.project_id);
  converted.node_id = std::move(reminder.node_id);
  converted.context_id = std::move(reminder.context_id);
  if (reminder.context_type) converted.context_type = std::move(reminder.context_type->text());
  converted.message = std::move(reminder.message);
  converted.trigger_at = reminder.trigger_at;
  converted.dismissed = reminder.dismissed;
  converted.created_at = reminder.created_at;
  return converted;
}

StandupDto StandupDto::from(domain::Standup standup) {
  StandupDto converted;
  converted.id = std::move(standup.id);
  converted.project_id = std::move(standup.project_id);
  converted.day = std::move(standup.day.text());
  converted.nodes = content::nodes(std::move(standup.nodes));
  converted.created_at = standup.created_at;
  converted.updated_at = standup.updated_at;
  return converted;
}

}  // namespace tessel::dto::tasks
