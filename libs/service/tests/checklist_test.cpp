/*
 * Tests the checklist edits, which take a checklist and give back a changed one. Edits that look
 * up an item by id return a not-found error when there is no match, while append_item has no such
 * case and returns the list directly. Order is compared through ids_of, and whole items where text
 * or the done flag matter.
 */
#include "tessel/service/tasks/checklist.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tessel::service::tasks {
namespace {

Checklist items(std::initializer_list<const char*> ids) {
  Checklist checklist;
  for (const char* id : ids) checklist.push_back({id, std::string("text ") + id, false});
  return checklist;
}

std::vector<std::string> ids_of(const Checklist& checklist) {
  std::vector<std::string> ids;
  for (const auto& item : checklist) ids.push_back(item.id);
  return ids;
}

TEST(ChecklistEdits, MoveClampsTheTargetIndex) {
  struct Case {
    std::int64_t index;
    std::vector<std::string> order;
  };
  // The index is the place in the finished list: moving a to 1 gives b, a, c. With three items, 7
  // and INT64_MAX act as 2, and negative values act as 0.
  const Case cases[] = {
      {2, {"b", "c", "a"}},         {7, {"b", "c", "a"}},  {INT32_MAX, {"b", "c", "a"}},
      {INT64_MAX, {"b", "c", "a"}}, {-1, {"a", "b", "c"}}, {INT64_MIN, {"a", "b", "c"}},
      {0, {"a", "b", "c"}},         {1, {"b", "a", "c"}},
  };
  for (const Case& move : cases) {
    auto moved = move_item(items({"a", "b", "c"}), "a", move.index);
    ASSERT_TRUE(moved) << move.index;
    EXPECT_EQ(ids_of(*moved), move.order) << move.index;
  }
  auto last_to_first = move_item(items({"a", "b", "c"}), "c", 0);
  ASSERT_TRUE(last_to_first);
  EXPECT_EQ(ids_of(*last_to_first), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(ChecklistEdits, ActOnTheFirstItemWithTheId) {
  // Two items share the id x, so each edit below must change the first and leave the second as it
  // was.
  const Checklist twins = {{"x", "first", false}, {"y", "other", false}, {"x", "second", false}};

  auto renamed = rename_item(twins, "x", "renamed");
  ASSERT_TRUE(renamed);
  EXPECT_EQ((*renamed)[0].text, "renamed");
  EXPECT_EQ((*renamed)[2].text, "second");

  auto ticked = set_item_done(twins, "x", true);
  ASSERT_TRUE(ticked);
  EXPECT_TRUE((*ticked)[0].done);
  EXPECT_FALSE((*ticked)[2].done);

  auto deleted = delete_item(twins, "x");
  ASSERT_TRUE(deleted);
  EXPECT_EQ(*deleted, (Checklist{{"y", "other", false}, {"x", "second", false}}));

  // Index 5 is clamped to the end, which puts the first x behind its twin.
  auto moved = move_item(twins, "x", 5);
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved,
            (Checklist{{"y", "other", false}, {"x", "second", false}, {"x", "first", false}}));
}

TEST(ChecklistEdits, AnUnknownItemIsNotFound) {
  // An expected value equals this only if it holds the same error, so a successful edit would fail
  // the comparison.
  const auto not_found = std::unexpected(store::StoreError::not_found());
  EXPECT_EQ(rename_item(items({"a"}), "z", "t"), not_found);
  EXPECT_EQ(set_item_done(items({"a"}), "z", true), not_found);
  EXPECT_EQ(delete_item(items({"a"}), "z"), not_found);
  EXPECT_EQ(move_item(items({"a"}), "z", 0), not_found);
  // An empty list has no valid index to clamp to; the missing id is reported instead.
  EXPECT_EQ(move_item({}, "z", 0), not_found);
}

TEST(ChecklistEdits, AppendAndDoneKeepTheRest) {
  auto appended = append_item(items({"a"}), {"n", "new", false});
  EXPECT_EQ(ids_of(appended), (std::vector<std::string>{"a", "n"}));
  // The item starts as done, so the change to false is visible.
  auto unticked = set_item_done({{"a", "t", true}}, "a", false);
  ASSERT_TRUE(unticked);
  EXPECT_EQ(*unticked, (Checklist{{"a", "t", false}}));
}

}  // namespace
}  // namespace tessel::service::tasks
