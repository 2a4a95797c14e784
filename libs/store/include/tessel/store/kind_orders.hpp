// The list order of each record kind, fixed once here and used by the stores after they read and
// filter a folder (and by the attachment store and the task-position migration). Each is stable
// and built on the generic orders of order.hpp, except the task and standup orders.
#pragma once

#include <vector>

#include "tessel/domain/actor.hpp"
#include "tessel/domain/attachment.hpp"
#include "tessel/domain/deadline.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/domain/status.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/task_group.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"

namespace tessel::store::order {

// Sorts tasks by "position" ascending, equal positions (-0 equals 0) by "createdAt" oldest first,
// then by id.
void sort_tasks(std::vector<domain::Task>& tasks);
// Whether `a` comes before `b` in the task order.
[[nodiscard]] bool task_before(const domain::Task& a, const domain::Task& b);
// Sorts standups by day, latest first; standups of the same day keep their order.
void sort_standups(std::vector<domain::Standup>& standups);

// Sort by name ascending, ties by id.
void sort_task_groups(std::vector<domain::TaskGroup>& groups);
void sort_statuses(std::vector<domain::Status>& statuses);
void sort_actors(std::vector<domain::Actor>& actors);
// Sorts wiki pages by position ascending (numerically), ties by id.
void sort_wiki_pages(std::vector<domain::WikiPage>& pages);

// Sort by "createdAt" oldest first, ties by id.
void sort_projects(std::vector<domain::Project>& projects);
void sort_topics(std::vector<domain::Topic>& topics);
void sort_threads(std::vector<domain::Thread>& threads);
void sort_messages(std::vector<domain::Message>& messages);
void sort_attachments(std::vector<domain::Attachment>& attachments);
// Sorts deadlines by "date" earliest first, ties by id.
void sort_deadlines(std::vector<domain::Deadline>& deadlines);
// Sorts reminders by "triggerAt" earliest first, ties by id.
void sort_reminders(std::vector<domain::Reminder>& reminders);
// Sorts meeting notes by "date" newest first, ties by id.
void sort_meetings(std::vector<domain::MeetingNote>& meetings);

}  // namespace tessel::store::order
