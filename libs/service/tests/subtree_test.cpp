/*
 * Checks that `subtree` answers the root id first and then the ids below it, whatever the item
 * order and even when parents form rings.
 */
#include "tessel/service/subtree.hpp"

#include <gtest/gtest.h>

namespace tessel::service {
namespace {

using Ids = std::vector<std::string>;

TEST(Subtree, FindsDescendantsInAnyItemOrder) {
  const std::vector<SubtreeItem> in_order = {
      {"b", "a"}, {"c", "b"}, {"d", std::nullopt}, {"e", "c"}};
  EXPECT_EQ(subtree("a", in_order), (Ids{"a", "b", "c", "e"}));

  // Children come before their parents here, so a single forward pass would find only b: e and c
  // are read before their parents are known.
  const std::vector<SubtreeItem> children_first = {{"e", "c"}, {"c", "b"}, {"b", "a"}};
  EXPECT_EQ(subtree("a", children_first), (Ids{"a", "b", "c", "e"}));
}

TEST(Subtree, AnswersTheRootEvenWhenNoItemHasIt) {
  EXPECT_EQ(subtree("x", {}), (Ids{"x"}));
  // d hangs under y, which is not below x, so it stays out.
  const std::vector<SubtreeItem> orphans = {{"b", "x"}, {"c", "b"}, {"d", "y"}};
  EXPECT_EQ(subtree("x", orphans), (Ids{"x", "b", "c"}));
}

TEST(Subtree, LeavesOutRingsAndListsRepeatedIdsOnce) {
  const std::vector<SubtreeItem> items = {{"r1", "r2"}, {"r2", "r1"}, {"self", "self"},
                                          {"b", "a"},   {"b", "a"},   {"a", "b"}};
  // "a" is the root; the item "a" that names "b" as parent adds nothing new.
  EXPECT_EQ(subtree("a", items), (Ids{"a", "b"}));
  EXPECT_EQ(subtree("self", items), (Ids{"self"}));
}

}  // namespace
}  // namespace tessel::service
