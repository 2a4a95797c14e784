/*
 * Sorts vectors of records in place, with one function for each kind of record. Tasks and standups
 * go through std::stable_sort with comparisons written out here. The other kinds pass a main key,
 * the id as a second key and, for times, a direction to sort_by_key or sort_by_moment. The key
 * readers and direction constants at the top are shared, so changing one changes the order of
 * several kinds at once.
 */
#include "tessel/store/kind_orders.hpp"

#include <algorithm>

#include "tessel/store/order.hpp"

namespace tessel::store::order {
namespace {

using time::GoTime;

// The return type is spelled out because a lambda would otherwise return by value and copy the
// string each time a key is read.
constexpr auto kId = [](const auto& record) -> const std::string& { return record.id; };
constexpr auto kName = [](const auto& record) -> const std::string& { return record.name; };
constexpr auto kCreatedAt = [](const auto& record) -> const GoTime& { return record.created_at; };
constexpr auto kDate = [](const auto& record) -> const GoTime& { return record.date; };

constexpr bool kOldestFirst = false;
constexpr bool kNewestFirst = true;

}  // namespace

// Compares position first, then the instant of creation, then the id. Two tasks at position 3
// created at the same instant, with ids "a" and "b", come out as "a", "b" whatever order they
// arrived in.
bool task_before(const domain::Task& a, const domain::Task& b) {
  if (a.position < b.position) return true;
  if (b.position < a.position) return false;
  const std::strong_ordering by_creation = compare_instants(a.created_at, b.created_at);
  if (by_creation != 0) return by_creation < 0;
  return a.id < b.id;
}

void sort_tasks(std::vector<domain::Task>& tasks) {
  std::stable_sort(tasks.begin(), tasks.end(), task_before);
}

void sort_standups(std::vector<domain::Standup>& standups) {
  std::stable_sort(standups.begin(), standups.end(),
                   [](const domain::Standup& a, const domain::Standup& b) {
                     // The operands are swapped to put the greatest day text first: "2024-05-02"
                     // goes before "2024-05-01". Standups with equal text keep the order they came
                     // in, since the sort is stable.
                     return b.day.text() < a.day.text();
                   });
}

void sort_task_groups(std::vector<domain::TaskGroup>& groups) { sort_by_key(groups, kName, kId); }

void sort_statuses(std::vector<domain::Status>& statuses) { sort_by_key(statuses, kName, kId); }

void sort_actors(std::vector<domain::Actor>& actors) { sort_by_key(actors, kName, kId); }

void sort_wiki_pages(std::vector<domain::WikiPage>& pages) {
  sort_by_key(
      pages, [](const domain::WikiPage& page) { return page.position; }, kId);
}

void sort_projects(std::vector<domain::Project>& projects) {
  sort_by_moment(projects, kCreatedAt, kId, kOldestFirst);
}

void sort_topics(std::vector<domain::Topic>& topics) {
  sort_by_moment(topics, kCreatedAt, kId, kOldestFirst);
}

void sort_threads(std::vector<domain::Thread>& threads) {
  sort_by_moment(threads, kCreatedAt, kId, kOldestFirst);
}

void sort_messages(std::vector<domain::Message>& messages) {
  sort_by_moment(messages, kCreatedAt, kId, kOldestFirst);
}

void sort_attachments(std::vector<domain::Attachment>& attachments) {
  sort_by_moment(attachments, kCreatedAt, kId, kOldestFirst);
}

void sort_deadlines(std::vector<domain::Deadline>& deadlines) {
  sort_by_moment(deadlines, kDate, kId, kOldestFirst);
}

void sort_reminders(std::vector<domain::Reminder>& reminders) {
  sort_by_moment(
      reminders,
      [](const domain::Reminder& reminder) -> const GoTime& { return reminder.trigger_at; }, kId,
      kOldestFirst);
}

void sort_meetings(std::vector<domain::MeetingNote>& meetings) {
  // Meetings go in the opposite direction to the other kinds sorted by a moment here.
  sort_by_moment(meetings, kDate, kId, kNewestFirst);
}

}  // namespace tessel::store::order
