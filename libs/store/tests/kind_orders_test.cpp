#include "tessel/store/kind_orders.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tessel::store::order {
namespace {

using gocompat::json::GoTime;

GoTime at(std::string_view text) { return GoTime::parse_rfc3339(text).value(); }

template <typename Record>
std::vector<std::string> ids(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const Record& record : records) out.push_back(record.id);
  return out;
}

using Ids = std::vector<std::string>;

TEST(KindOrdersTest, ProjectsAtTheSameInstantInTwoZonesGoById) {
  std::vector<domain::Project> projects(3);
  projects[0].id = "p2";
  projects[0].created_at = at("2024-03-01T12:00:00Z");
  projects[1].id = "p1";
  projects[1].created_at = at("2024-03-01T14:00:00+02:00");
  projects[2].id = "p0";
  projects[2].created_at = at("2024-03-01T12:00:00.5Z");
  sort_projects(projects);
  EXPECT_EQ(ids(projects), (Ids{"p1", "p2", "p0"}));
}

TEST(KindOrdersTest, MeetingsNewestFirstWithTiesById) {
  std::vector<domain::MeetingNote> meetings(3);
  meetings[0].id = "c";
  meetings[0].date = at("2024-01-02T00:00:00Z");
  meetings[1].id = "b";
  meetings[1].date = at("2024-03-01T00:00:00Z");
  meetings[2].id = "a";
  meetings[2].date = at("2024-03-01T00:00:00Z");
  sort_meetings(meetings);
  EXPECT_EQ(ids(meetings), (Ids{"a", "b", "c"}));
}

domain::Task task(std::string id, double position, std::string_view created) {
  domain::Task out;
  out.id = std::move(id);
  out.position = position;
  out.created_at = at(created);
  return out;
}

TEST(KindOrdersTest, TasksByPositionThenCreationThenId) {
  std::vector<domain::Task> tasks = {
      task("t1", 2048, "2024-01-01T00:00:00Z"), task("t2", 1024, "2024-01-03T00:00:00Z"),
      task("t4", 1024, "2024-01-02T00:00:00Z"), task("t3", 1024, "2024-01-02T00:00:00Z"),
      task("z", 0.0, "2024-01-05T00:00:00Z"),   task("y", -0.0, "2024-01-06T00:00:00Z"),
  };
  sort_tasks(tasks);
  EXPECT_EQ(ids(tasks), (Ids{"z", "y", "t3", "t4", "t2", "t1"}));
}

TEST(KindOrdersTest, LongTaskListsSortAsInsertionSortDoes) {
  std::mt19937 random(11);
  std::vector<domain::Task> tasks;
  for (int index = 0; index < 45; ++index) {
    tasks.push_back(task(std::string(1, static_cast<char>('a' + random() % 3)),
                         static_cast<double>(random() % 4) * 1024,
                         random() % 2 ? "2024-01-01T00:00:00Z" : "2024-01-01T01:00:00+01:00"));
    tasks.back().title = std::to_string(index);  // tells equal tasks apart
  }
  std::vector<domain::Task> reference = tasks;
  const auto less = [](const domain::Task& a, const domain::Task& b) {
    if (a.position != b.position) return a.position < b.position;
    if (auto by = compare_instants(a.created_at, b.created_at); by != 0) return by < 0;
    return a.id < b.id;
  };
  for (std::size_t index = 1; index < reference.size(); ++index) {
    for (std::size_t at_index = index;
         at_index > 0 && less(reference[at_index], reference[at_index - 1]); --at_index) {
      std::swap(reference[at_index], reference[at_index - 1]);
    }
  }
  sort_tasks(tasks);
  EXPECT_EQ(tasks, reference);
}

TEST(KindOrdersTest, NamesCompareAsBytes) {
  std::vector<domain::Actor> actors(3);
  actors[0].id = "1";
  actors[0].name = "bob";
  actors[1].id = "2";
  actors[1].name = "Alice";
  actors[2].id = "3";
  actors[2].name = "alice";
  sort_actors(actors);
  EXPECT_EQ(ids(actors), (Ids{"2", "3", "1"}));

  std::vector<domain::Status> statuses = {{"s2", "Done"}, {"s1", "Done"}, {"s0", "Blocked"}};
  sort_statuses(statuses);
  EXPECT_EQ(ids(statuses), (Ids{"s0", "s1", "s2"}));

  std::vector<domain::TaskGroup> groups(2);
  groups[0].id = "g1";
  groups[0].name = "later";
  groups[1].id = "g2";
  groups[1].name = "Later";
  sort_task_groups(groups);
  EXPECT_EQ(ids(groups), (Ids{"g2", "g1"}));
}

TEST(KindOrdersTest, WikiPagesByNumericPosition) {
  std::vector<domain::WikiPage> pages(4);
  const std::pair<const char*, std::int64_t> rows[] = {{"a", -1}, {"b", 10}, {"d", 9}, {"c", 9}};
  for (std::size_t index = 0; index < 4; ++index) {
    pages[index].id = rows[index].first;
    pages[index].position = rows[index].second;
  }
  sort_wiki_pages(pages);
  EXPECT_EQ(ids(pages), (Ids{"a", "c", "d", "b"}));
}

TEST(KindOrdersTest, StandupsLatestDayFirstKeepingTheOrderOfEqualDays) {
  std::vector<domain::Standup> standups(4);
  const std::pair<const char*, const char*> rows[] = {
      {"s1", "2024-05-01"}, {"s3", "2024-05-03"}, {"s0", "2024-05-01"}, {"s2", "2024-05-03"}};
  for (std::size_t index = 0; index < 4; ++index) {
    standups[index].id = rows[index].first;
    standups[index].day = domain::Day::unchecked(rows[index].second);
  }
  sort_standups(standups);
  EXPECT_EQ(ids(standups), (Ids{"s3", "s2", "s1", "s0"}));
}

TEST(KindOrdersTest, TimedKindsEarliestFirstWithTiesById) {
  std::vector<domain::Reminder> reminders(3);
  std::vector<domain::Deadline> deadlines(3);
  std::vector<domain::Topic> topics(3);
  std::vector<domain::Thread> threads(3);
  std::vector<domain::Message> messages(3);
  std::vector<domain::Attachment> attachments(3);
  const std::pair<const char*, const char*> rows[] = {
      {"x", "2024-02-01T00:00:00Z"}, {"b", "2024-01-01T00:00:00Z"}, {"a", "2024-01-01T00:00:00Z"}};
  for (std::size_t index = 0; index < 3; ++index) {
    const auto& [id, time] = rows[index];
    reminders[index].id = deadlines[index].id = topics[index].id = threads[index].id =
        messages[index].id = attachments[index].id = id;
    reminders[index].trigger_at = deadlines[index].date = topics[index].created_at =
        threads[index].created_at = messages[index].created_at = attachments[index].created_at =
            at(time);
  }
  sort_reminders(reminders);
  sort_deadlines(deadlines);
  sort_topics(topics);
  sort_threads(threads);
  sort_messages(messages);
  sort_attachments(attachments);
  const Ids expected = {"a", "b", "x"};
  EXPECT_EQ(ids(reminders), expected);
  EXPECT_EQ(ids(deadlines), expected);
  EXPECT_EQ(ids(topics), expected);
  EXPECT_EQ(ids(threads), expected);
  EXPECT_EQ(ids(messages), expected);
  EXPECT_EQ(ids(attachments), expected);
}

}  // namespace
}  // namespace tessel::store::order
