/*
 * Checks the order that each kind's sort function gives, on small vectors built in memory. A test
 * sets just the fields its sort should look at, sorts the vector in place and compares the ids
 * left in it with a list written by hand. The input is mostly written out of order with ties in
 * it, so that the second and third keys decide something too. One longer list is drawn at random
 * and checked for stability against an order worked out from how it was drawn.
 */
#include "tessel/store/kind_orders.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tessel::store::order {
namespace {

using time::GoTime;

GoTime at(std::string_view text) { return GoTime::parse_rfc3339(text).value(); }

// Reduces sorted records to their ids, so one comparison checks the order and also that no record
// was lost or doubled.
template <typename Record>
std::vector<std::string> ids(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const Record& record : records) out.push_back(record.id);
  return out;
}

using Ids = std::vector<std::string>;

// 14:00+02:00 is 12:00Z, so p1 and p2 tie and the id decides. p0 is half a second later and comes
// last, although its id is the smallest.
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

// Only the date runs backwards: the two March notes tie and still go a before b, with the January
// note last.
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

// Position outranks creation, so t1 is last at 2048 although it was created first. Among the tasks
// at 1024, t3 and t4 share a time and go by id, ahead of the later t2. 0.0 and -0.0 must count as
// equal: creation then puts z before y, while an order that looked at the sign would put y first.
TEST(KindOrdersTest, TasksByPositionThenCreationThenId) {
  std::vector<domain::Task> tasks = {
      task("t1", 2048, "2024-01-01T00:00:00Z"), task("t2", 1024, "2024-01-03T00:00:00Z"),
      task("t4", 1024, "2024-01-02T00:00:00Z"), task("t3", 1024, "2024-01-02T00:00:00Z"),
      task("z", 0.0, "2024-01-05T00:00:00Z"),   task("y", -0.0, "2024-01-06T00:00:00Z"),
  };
  sort_tasks(tasks);
  EXPECT_EQ(ids(tasks), (Ids{"z", "y", "t3", "t4", "t2", "t1"}));
}

TEST(KindOrdersTest, LongTaskListsSortStably) {
  // Tasks equal in every key, written down in their sorted order; a task may take any of a
  // group's positions and times, which compare equal.
  struct Group {
    std::string id;
    std::vector<double> positions;
    std::vector<std::string_view> times;
  };
  // Neighbouring groups differ in one deciding key: the second and third only by id, the fourth by
  // half a second. The last two have earlier times than the groups before them, so letting time
  // outrank position would show.
  const std::vector<Group> groups = {
      {"b", {-1024}, {"2024-01-09T00:00:00Z"}},
      {"a", {0.0, -0.0}, {"2024-01-01T00:00:00Z", "2024-01-01T01:00:00+01:00"}},
      {"b", {0.0, -0.0}, {"2024-01-01T00:00:00Z"}},
      {"a", {0.0}, {"2024-01-01T00:00:00.5Z"}},
      {"a", {1024}, {"2023-01-01T00:00:00Z"}},
      {"a", {1024.5}, {"2022-01-01T00:00:00Z"}},
  };
  std::mt19937 random(11);
  std::vector<domain::Task> tasks;
  std::vector<std::size_t> group_of;
  // With 90 tasks over six groups, some group is drawn at least 15 times, so there are equal tasks
  // whose order can be checked.
  for (int index = 0; index < 90; ++index) {
    const std::size_t group = random() % groups.size();
    const Group& drawn = groups[group];
    // The compiler may evaluate these two draws in either order, so the exact tasks can differ
    // between builds. The expectation rests on the group alone, which was drawn before.
    tasks.push_back(task(drawn.id, drawn.positions[random() % drawn.positions.size()],
                         drawn.times[random() % drawn.times.size()]));
    tasks.back().title = std::to_string(index);  // tells equal tasks apart
    group_of.push_back(group);
  }
  Ids expected;
  // Groups in sorted order, and within each the tasks in the order drawn: if tasks 0, 1 and 2 came
  // from groups 3, 0 and 3, this gives 1, 0, 2.
  for (std::size_t group = 0; group < groups.size(); ++group) {
    for (std::size_t index = 0; index < tasks.size(); ++index) {
      if (group_of[index] == group) expected.push_back(std::to_string(index));
    }
  }
  sort_tasks(tasks);
  Ids titles;
  for (const domain::Task& sorted : tasks) titles.push_back(sorted.title);
  EXPECT_EQ(titles, expected);
}

// Capitals have lower byte values than small letters: "Alice" starts with 0x41, "alice" with 0x61.
// An order that ignored case would tie the two.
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

  // Here the ids point the other way, so g2 comes first only if "Later" sorts before "later" by
  // its bytes.
  std::vector<domain::TaskGroup> groups(2);
  groups[0].id = "g1";
  groups[0].name = "later";
  groups[1].id = "g2";
  groups[1].name = "Later";
  sort_task_groups(groups);
  EXPECT_EQ(ids(groups), (Ids{"g2", "g1"}));
}

// Compared as text, "10" would come before "9". The tied pages are read d before c, so keeping the
// read order is not enough.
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

// Unlike the other kinds here, equal days do not fall back on the id: that would give s2, s3, s0,
// s1. The sort has to be stable.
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
  // The rows stand in the reverse of the expected order, so a tie left in read order would give b
  // before a.
  for (std::size_t index = 0; index < 3; ++index) {
    const auto& [id, time] = rows[index];
    reminders[index].id = deadlines[index].id = topics[index].id = threads[index].id =
        messages[index].id = attachments[index].id = id;
    // The time is parsed once and passed along the chain, so the six kinds hold the same moments,
    // each in the field its own sort reads.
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
