#include "tessel/service/tasks/moves.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessel::service::tasks {
namespace {

std::vector<store::TaskPosition> tasks_at(
    std::initializer_list<std::pair<const char*, double>> entries) {
  std::vector<store::TaskPosition> tasks;
  for (const auto& [id, position] : entries) tasks.push_back({id, position});
  return tasks;
}

struct MoveCase {
  const char* name;
  const char* moving;
  const char* after;
  const char* before;
  std::expected<double, MoveError> expected;
};

void PrintTo(const MoveCase& move, std::ostream* out) { *out << move.name; }

class PositionBetween : public ::testing::TestWithParam<MoveCase> {};

// Tasks a, b, c, d at 1024, 2048, 3072, 4096, in list order.
TEST_P(PositionBetween, FindsTheNewPosition) {
  const auto tasks = tasks_at({{"a", 1024}, {"b", 2048}, {"c", 3072}, {"d", 4096}});
  const MoveCase& move = GetParam();
  EXPECT_EQ(position_between(tasks, move.moving, move.after, move.before), move.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, PositionBetween,
    ::testing::Values(
        MoveCase{"between_two_neighbours", "c", "a", "b", 1536.0},
        MoveCase{"after_only_takes_the_next_task", "d", "a", "", 1536.0},
        MoveCase{"after_the_last_task_steps_past_it", "a", "d", "", 4096.0 + 1024.0},
        MoveCase{"before_the_first_task_steps_below_it", "d", "", "a", 0.0},
        MoveCase{"before_only_takes_the_previous_task", "a", "", "c", 2560.0},
        // Hidden tasks between the visible neighbours are skipped over.
        MoveCase{"before_further_down_skips_the_tasks_between", "a", "b", "d", 3072.0},
        // The wrong way round: the task right after `after` is used instead.
        MoveCase{"before_above_after_uses_the_next_task", "a", "c", "b", 3584.0},
        MoveCase{"before_above_the_last_after_steps_past_it", "a", "d", "b", 5120.0},
        MoveCase{"unknown_after", "a", "x", "", std::unexpected(MoveError::kMissing)},
        MoveCase{"unknown_before", "a", "b", "x", std::unexpected(MoveError::kMissing)},
        MoveCase{"unknown_moving_task", "x", "a", "b", std::unexpected(MoveError::kMissing)}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(PositionBetween, NeighboursWithoutAUsableMidpointHaveNoRoom) {
  EXPECT_EQ(position_between(tasks_at({{"a", 1.0}, {"b", 1.0000005}, {"m", 9}}), "m", "a", "b"),
            std::unexpected(MoveError::kNoRoom));
  // Equal positions and positions running the wrong way have no room either.
  EXPECT_EQ(position_between(tasks_at({{"a", 7}, {"b", 7}, {"m", 9}}), "m", "a", "b"),
            std::unexpected(MoveError::kNoRoom));
  EXPECT_EQ(position_between(tasks_at({{"a", 8}, {"b", 7}, {"m", 9}}), "m", "a", "b"),
            std::unexpected(MoveError::kNoRoom));
  // A gap of exactly the smallest usable size still has a midpoint.
  EXPECT_TRUE(position_between(tasks_at({{"a", 0}, {"b", 0.000001}, {"m", 9}}), "m", "a", "b"));
}

TEST(PositionBetween, EveryCopyOfTheMovingTaskIsLeftOut) {
  // Two entries with the moving id: neither counts as a neighbour.
  const auto tasks = tasks_at({{"m", 1}, {"a", 1024}, {"m", 1500}, {"b", 2048}});
  EXPECT_EQ(position_between(tasks, "m", "a", ""), 1536.0);
}

TEST(Renumber, SpreadsTheTasksAboveTheLastPositionInListOrder) {
  auto tasks = tasks_at({{"a", 1.0}, {"b", 1.0000005}, {"c", 7.5}});
  const auto positions = renumber(tasks);
  EXPECT_EQ(tasks[0].position, 7.5 + 1024);
  EXPECT_EQ(tasks[1].position, 7.5 + 2048);
  EXPECT_EQ(tasks[2].position, 7.5 + 3072);
  EXPECT_EQ(positions, (std::vector<store::TaskPosition>{
                           {"c", 7.5 + 3072}, {"b", 7.5 + 2048}, {"a", 7.5 + 1024}}));
  std::vector<store::TaskPosition> none;
  EXPECT_TRUE(renumber(none).empty());
}

}  // namespace
}  // namespace tessel::service::tasks
