/*
 * Checks where `move_task` places a task, given the ids of the task before it and the task after
 * it, with an empty id for no neighbour. `tasks_at` sets up exact positions through the store, and
 * the tests then move tasks through the service and read the stored positions back. Covered are
 * midpoints, both ends of the list, renumbering when there is no room, and requests that must
 * leave the files alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/task_fixture.hpp"

namespace tessel::service {
namespace {

using testing::at;
using testing::error_text;
using testing::TaskServiceTest;

class TaskMoves : public TaskServiceTest {
 protected:
  // Creates one task per position, in the given order, and places them there.
  std::vector<domain::Task> tasks_at(std::initializer_list<double> positions) {
    std::vector<domain::Task> made;
    std::vector<store::TaskPosition> placed;
    for (double position : positions) {
      made.push_back(create("p1"));
      placed.push_back({made.back().id, position});
      // The returned copy was made before the placing, so its position is brought in line by hand.
      made.back().position = position;
    }
    EXPECT_TRUE(tasks().set_positions(placed));
    return made;
  }
  double position_of(const domain::Task& task) const { return stored(task.id).position; }
};

TEST_F(TaskMoves, PlacesTheTaskBetweenItsNeighbours) {
  const auto t = tasks_at({1024, 2048, 3072});
  // The new position is the midpoint: (1024 + 2048) / 2 = 1536. The neighbours keep theirs.
  ASSERT_TRUE(service().move_task(t[2].id, t[0].id, t[1].id));
  EXPECT_EQ(position_of(t[2]), 1536);
  EXPECT_EQ(position_of(t[0]), 1024);
  EXPECT_EQ(position_of(t[1]), 2048);

  // Past the last task and before the first.
  ASSERT_TRUE(service().move_task(t[0].id, t[1].id, ""));
  EXPECT_EQ(position_of(t[0]), 2048 + 1024);
  // t[2] now stands first at 1536, so going before it gives 1536 - 1024 = 512.
  ASSERT_TRUE(service().move_task(t[0].id, "", t[2].id));
  EXPECT_EQ(position_of(t[0]), 1536 - 1024);
}

TEST_F(TaskMoves, RenumbersEveryTaskWhenTheNeighboursAreTooClose) {
  const auto t = tasks_at({1.0, 1.0000005, 5.0, 7.0});
  workspace.clock->set(at(1'900'000'000));
  ASSERT_TRUE(service().move_task(t[3].id, t[0].id, t[1].id));
  // Spread above the old highest position (7) in list order, then the move itself.
  EXPECT_EQ(position_of(t[0]), 7 + 1024);
  EXPECT_EQ(position_of(t[1]), 7 + 2048);
  EXPECT_EQ(position_of(t[2]), 7 + 3072);
  // Renumbering first puts this task fourth, at 7 + 4096; the move then takes the midpoint of the
  // new neighbours, 7 + (1024 + 2048) / 2.
  EXPECT_EQ(position_of(t[3]), 7 + 1536);
  // t[2] is neither moved nor a neighbour, yet it is stamped too, because renumbering rewrites it.
  EXPECT_EQ(stored(t[2].id).updated_at, at(1'900'000'000));
}

TEST_F(TaskMoves, NoNeighbourOrItselfAsNeighbourChangesNothing) {
  const auto t = tasks_at({1024, 2048});
  const std::string before = file_of(t[0]);
  workspace.clock->set(at(1'900'000'000));
  // These requests count as successes, not errors, although nothing is written.
  EXPECT_TRUE(service().move_task(t[0].id, "", ""));
  EXPECT_TRUE(service().move_task(t[0].id, t[0].id, t[1].id));
  EXPECT_TRUE(service().move_task(t[0].id, t[1].id, t[0].id));
  EXPECT_EQ(file_of(t[0]), before);
}

TEST_F(TaskMoves, AnUnknownTaskOrNeighbourIsNotFoundAndChangesNothing) {
  const auto t = tasks_at({1024, 2048});
  const std::string first = file_of(t[0]);
  const std::string second = file_of(t[1]);
  EXPECT_EQ(error_text(service().move_task(t[0].id, "missing", "")), "not found");
  // One valid neighbour is not enough: t[1] exists, but the missing second one fails the whole
  // move.
  EXPECT_EQ(error_text(service().move_task(t[0].id, t[1].id, "missing")), "not found");
  EXPECT_EQ(error_text(service().move_task("missing", t[0].id, t[1].id)), "not found");
  EXPECT_EQ(file_of(t[0]), first);
  EXPECT_EQ(file_of(t[1]), second);
}

TEST_F(TaskMoves, AMoveKeepsTheTasksOtherFields) {
  const auto t = tasks_at({1024, 2048, 3072});
  ASSERT_TRUE(service().set_group(t[2].id, ""));
  ASSERT_TRUE(service().update_title(t[2].id, "Kept"));
  ASSERT_TRUE(service().move_task(t[2].id, t[0].id, t[1].id));
  const domain::Task moved = stored(t[2].id);
  EXPECT_EQ(moved.title, "Kept");
  EXPECT_EQ(moved.project_id, "p1");
}

}  // namespace
}  // namespace tessel::service
