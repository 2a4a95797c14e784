/*
 * Tests the stores for standups and deadlines, which keep their records in folders below each
 * project's folder and here share one temporary root, one clock and one id source. The standup
 * tests centre on the rule of one record per project and day, also under concurrent calls, and on
 * refusals and a failed removal. The deadline tests write records directly where order or a kept
 * field matters, then check listing and updating. A file system that fails on request stands
 * behind the removal test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/sources.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/store/deadlines.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/standups.hpp"

namespace tessel::store {
namespace {

using domain::Day;
using domain::Deadline;
using domain::Standup;
using testing::at;
using testing::exists;
using testing::ids_of;
using testing::TempFolder;
using testing::write_file;

Standup standup(std::string project_id, std::string day) {
  Standup result;
  result.project_id = std::move(project_id);
  result.day = Day::unchecked(std::move(day));
  return result;
}

Deadline deadline(std::string id, std::string project_id, time::GoTime date) {
  Deadline result;
  result.id = std::move(id);
  result.project_id = std::move(project_id);
  result.name = "deadline " + result.id;
  result.date = date;
  return result;
}

class StandupsDeadlinesTest : public ::testing::Test {
 protected:
  void put(const Deadline& record) {
    // Project "p" and id "d" give p/deadlines/d.json, the path that the update test checks.
    ASSERT_TRUE(fs::write_in(file::posix_file_system(), root_ / (record.project_id + "/deadlines"),
                             record.id, record)
                    .has_value());
  }

  TempFolder root_;
  testing::Sources sources_;
  Standups standups_{root_.path(), sources_.clock, sources_.ids, file::posix_file_system()};
  Deadlines deadlines_{root_.path(), sources_.clock, sources_.ids, file::posix_file_system()};
};

TEST_F(StandupsDeadlinesTest, OneStandupPerProjectAndDay) {
  const auto first = standups_.create(standup("p", "2024-05-01"));
  ASSERT_TRUE(first);
  EXPECT_EQ(standups_.create(standup("p", "2024-05-01")).error(), StoreError::already_exists());
  EXPECT_TRUE(standups_.create(standup("q", "2024-05-01")));
  EXPECT_EQ(*standups_.get_by_day("p", Day::unchecked("2024-05-01")), *first);
  EXPECT_EQ(standups_.get_by_day("p", Day::unchecked("2024-05-02")).error(),
            StoreError::not_found());
  // Project "none" has no folder at all, which must read as not found and not as an I/O failure.
  EXPECT_EQ(standups_.get_by_day("none", Day::unchecked("2024-05-01")).error(),
            StoreError::not_found());
}

// Eight threads ask for the same day; one must win and seven be refused. Any other error raises
// neither counter, so it shows as a sum below 8.
TEST_F(StandupsDeadlinesTest, ConcurrentCreatesOfOneDayGiveExactlyOneStandup) {
  std::atomic<int> created = 0;
  std::atomic<int> refused = 0;
  std::vector<std::thread> threads;
  for (int index = 0; index < 8; ++index) {
    threads.emplace_back([&] {
      const auto result = standups_.create(standup("p", "2024-05-01"));
      if (result) {
        ++created;
      } else if (result.error() == StoreError::already_exists()) {
        ++refused;
      }
    });
  }
  // The threads use the counters and the fixture by reference, so they must end before the
  // counters are compared or go away.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(refused, 7);
  EXPECT_EQ(standups_.list_by_project("p")->size(), 1u);
}

TEST_F(StandupsDeadlinesTest, AStandupWithoutAProjectIsRefusedBeforeAnythingHappens) {
  // This clock moves on with each reading, so a first now() that still gives at(0) proves that
  // create did not read it.
  const auto stepping = std::make_shared<clock::FixedClock>(at(0), 1'000'000'000);
  const Standups standups(root_.path(), stepping, sources_.ids, file::posix_file_system());
  const auto refused = standups.create(standup("", "2024-05-01"));
  EXPECT_EQ(refused.error().display(), "a standup belongs to a project");
  EXPECT_TRUE(refused.error().is<StoreError::Refused>());
  EXPECT_EQ(stepping->now(), at(0));                     // the clock was not read
  EXPECT_EQ(sources_.ids->new_id(), testing::kFirstId);  // nor an id drawn
  EXPECT_TRUE(std::filesystem::is_empty(root_.path()));
}

TEST_F(StandupsDeadlinesTest, ADamagedStandupBlocksTheDaySearchOfItsProject) {
  // The day is a number here, so the file does not decode. Create must look through the project's
  // days for a duplicate and cannot rule one out; project q is searched on its own.
  write_file(root_ / "p/standups/0.json", "{\"day\": 20240501}");
  EXPECT_TRUE(standups_.create(standup("p", "2024-05-01")).error().is<StoreError::Decode>());
  EXPECT_TRUE(standups_.create(standup("q", "2024-05-01")));
}

TEST_F(StandupsDeadlinesTest, StandupsListLatestDayFirstWithoutNodes) {
  for (const char* day : {"2024-05-01", "2024-05-03", "2024-05-02"}) {
    ASSERT_TRUE(standups_.create(standup("p", day)));
  }
  domain::NodeList nodes(1);
  nodes[0].emplace().id = "n";
  // Latest day first puts 2024-05-02 at index 1, though it was created last.
  const std::string middle = standups_.list_by_project("p")->at(1).id;
  // Set after the creations, so an update time of 77 can come only from save_nodes.
  sources_.clock->set(at(77));
  ASSERT_TRUE(standups_.save_nodes(middle, nodes));
  const auto listed = *standups_.list_by_project("p");
  std::vector<std::string> days;
  for (const Standup& each : listed) {
    days.push_back(each.day.text());
    EXPECT_TRUE(each.nodes.empty());
  }
  EXPECT_EQ(days, (std::vector<std::string>{"2024-05-03", "2024-05-02", "2024-05-01"}));
  const Standup saved = *standups_.get_by_id(middle);
  EXPECT_EQ(saved.nodes, nodes);
  EXPECT_EQ(saved.updated_at, at(77));
  // Every other member is listed as stored.
  Standup without_nodes = saved;
  without_nodes.nodes.clear();
  EXPECT_EQ(listed.at(1), without_nodes);
}

TEST_F(StandupsDeadlinesTest, AStandupThatCannotBeRemovedIsReportedWithItsPath) {
  file::testing::FaultyFileSystem faulty;
  const Standups standups(root_.path(), sources_.clock, sources_.ids, faulty);
  const Standup created = *standups.create(standup("p", "2024-05-01"));
  // The fault strikes once: the same deletion succeeds right after it, so the failed attempt must
  // leave the record in place.
  faulty.inject({.step = file::testing::Step::kRemoveFile, .code = EROFS});
  EXPECT_EQ(standups.delete_(created.id).error(),
            StoreError::io(root_ / ("p/standups/" + created.id + ".json"),
                           file::OsError::from_code(EROFS)));
  EXPECT_TRUE(standups.delete_(created.id));
  EXPECT_EQ(standups.delete_(created.id).error(), StoreError::not_found());
}

TEST_F(StandupsDeadlinesTest, DeadlinesListEarliestFirstWithinAProjectAndAcrossEveryFolder) {
  put(deadline("late", "p", at(300)));
  put(deadline("b", "p", at(200)));
  // a and b fall on the same instant, and a comes first by id although its folder q sorts after p.
  // With the offset added, a would count as 200 - 3600 = -3400 and come before x.
  put(deadline("a", "q", time::GoTime{200, 0, -3600}));
  put(deadline("x", "tasks", at(100)));  // any top-level folder counts
  // A folder without deadlines is passed over.
  write_file(root_ / "r/project.json", "{}");
  EXPECT_EQ(ids_of(*deadlines_.list_by_project("p")), (std::vector<std::string>{"b", "late"}));
  EXPECT_EQ(ids_of(*deadlines_.list_all()), (std::vector<std::string>{"x", "a", "b", "late"}));

  write_file(root_ / "q/deadlines/bad.json", "[");
  // One damaged file fails the whole list across folders instead of being left out.
  EXPECT_TRUE(deadlines_.list_all().error().is<StoreError::Decode>());

  const Deadlines nowhere(root_ / "missing", sources_.clock, sources_.ids,
                          file::posix_file_system());
  EXPECT_TRUE(nowhere.list_all()->empty());
}

TEST_F(StandupsDeadlinesTest, DeadlineUpdatesKeepCreationTimeAndDoneAndTheFileWhereItIs) {
  Deadline stored = deadline("d", "p", at(10));
  stored.created_at = at(1);
  stored.done = true;
  put(stored);

  Deadline changed = deadline("d", "q", at(20));
  changed.description = "moved";
  // This time and the flag below differ from the stored ones, so taking them from the argument
  // would show.
  changed.created_at = at(2);
  changed.done = false;
  const auto updated = deadlines_.update(changed);
  ASSERT_TRUE(updated);
  changed.created_at = at(1);
  changed.done = true;
  EXPECT_EQ(*updated, changed);
  EXPECT_EQ(*deadlines_.get_by_id("d"), changed);
  // The project in the record is now q, but the file stays in the folder of p and no folder is
  // made for q.
  EXPECT_TRUE(exists(root_ / "p/deadlines/d.json"));
  EXPECT_FALSE(exists(root_ / "q"));

  EXPECT_FALSE(deadlines_.set_done("d", false)->done);
  EXPECT_FALSE(deadlines_.get_by_id("d")->done);
  EXPECT_EQ(deadlines_.set_done("missing", true).error(), StoreError::not_found());
  EXPECT_EQ(deadlines_.update(deadline("missing", "p", at(1))).error(), StoreError::not_found());
}

TEST_F(StandupsDeadlinesTest, DeadlineCreateStampsOnlyTheCreationTime) {
  Deadline given = deadline("", "p", at(10));
  given.done = true;
  const auto created = deadlines_.create(given);
  ASSERT_TRUE(created);
  given.id = testing::kFirstId;
  given.created_at = at(1'700'000'000);
  EXPECT_EQ(*created, given);
  EXPECT_TRUE(deadlines_.delete_(given.id));
  EXPECT_EQ(deadlines_.delete_(given.id).error(), StoreError::not_found());
}

}  // namespace
}  // namespace tessel::store
