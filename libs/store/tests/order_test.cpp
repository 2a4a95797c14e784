/*
 * Checks the two general sorts, one by a moment in time and one by an arbitrary key, both of which
 * break ties by id. They read an item only through the getter functions passed to them, so one
 * plain item type serves every test. Short lists pin down how keys compare. Long random lists are
 * drawn from groups of fully equal items, and the result is compared with the order a stable sort
 * must give.
 */
#include "tessel/store/order.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tessel/time/time.hpp"

namespace tessel::store::order {
namespace {

using time::GoTime;

GoTime at(std::string_view text) { return GoTime::parse_rfc3339(text).value(); }

// The default values let a test name only the fields it sorts by. No getter returns read_order, so
// the sorts cannot use it and it shows what they did with equal items.
struct Item {
  std::string id{};
  GoTime time{};
  std::string name{};
  std::int64_t position = 0;
  int read_order = 0;  // where the item stood before sorting
};

// The return types are spelled out so that these getters give references; a lambda without one
// would copy the time or string at each call.
const auto kTimeOf = [](const Item& item) -> const GoTime& { return item.time; };
const auto kIdOf = [](const Item& item) -> const std::string& { return item.id; };
const auto kNameOf = [](const Item& item) -> const std::string& { return item.name; };
const auto kPositionOf = [](const Item& item) { return item.position; };

// Names for the last argument of sort_by_moment, which is a bare bool.
constexpr bool kOldestFirst = false;
constexpr bool kNewestFirst = true;

std::vector<std::string> ids(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& item : items) out.push_back(item.id);
  return out;
}

// Items of one group share their id, so only the read order can show whether a sort swapped them.
std::vector<int> read_orders(const std::vector<Item>& items) {
  std::vector<int> out;
  for (const Item& item : items) out.push_back(item.read_order);
  return out;
}

// c is five nanoseconds after d, so fractions must count in full. Newest first is not the reverse
// of oldest first: that would give b, a, c, d, while the tied pair keeps a before b both ways.
TEST(OrderTest, ByMomentBreaksTiesByIdInBothDirections) {
  const std::vector<Item> read = {
      {.id = "b", .time = at("2024-03-01T12:00:00Z")},
      {.id = "c", .time = at("2024-03-01T11:00:00.000000005Z")},
      {.id = "a", .time = at("2024-03-01T12:00:00Z")},
      {.id = "d", .time = at("2024-03-01T11:00:00Z")},
  };
  auto oldest_first = read;
  sort_by_moment(oldest_first, kTimeOf, kIdOf, kOldestFirst);
  EXPECT_EQ(ids(oldest_first), (std::vector<std::string>{"d", "c", "a", "b"}));

  auto newest_first = read;
  sort_by_moment(newest_first, kTimeOf, kIdOf, kNewestFirst);
  EXPECT_EQ(ids(newest_first), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(OrderTest, ByMomentIgnoresTheZoneOffset) {
  // 12:00Z and 14:00+02:00 are the same instant; 13:00+02:00 is an hour earlier.
  std::vector<Item> items = {
      {.id = "z", .time = at("2024-03-01T12:00:00Z")},
      {.id = "y", .time = at("2024-03-01T14:00:00+02:00")},
      {.id = "x", .time = at("2024-03-01T13:00:00+02:00")},
  };
  // By the clock times as written the order would be z, x, y.
  sort_by_moment(items, kTimeOf, kIdOf, kOldestFirst);
  EXPECT_EQ(ids(items), (std::vector<std::string>{"x", "y", "z"}));
}

// "ali" goes before "alice", which it begins, and the two items named "alice" go by id. Byte 0xC3
// has to come after the "z" of "zed"; compared as signed characters it would be negative and come
// first.
TEST(OrderTest, ByKeyComparesTextAsUnsignedBytes) {
  std::vector<Item> items = {
      {.id = "1", .name = "bob"},      {.id = "2", .name = "alice"}, {.id = "3", .name = "Alice"},
      {.id = "4", .name = "\xC3\xA9"}, {.id = "5", .name = "zed"},   {.id = "0", .name = "alice"},
      {.id = "6", .name = "ali"},
  };
  sort_by_key(items, kNameOf, kIdOf);
  EXPECT_EQ(ids(items), (std::vector<std::string>{"3", "6", "0", "2", "1", "5", "4"}));
}

// As text, "10" would come before "9"; the two items at 9 go by id.
TEST(OrderTest, ByKeyComparesWholeNumbersNumerically) {
  std::vector<Item> items = {
      {.id = "a", .position = -1},
      {.id = "b", .position = 10},
      {.id = "c", .position = 9},
      {.id = "d", .position = 9},
  };
  sort_by_key(items, kPositionOf, kIdOf);
  EXPECT_EQ(ids(items), (std::vector<std::string>{"a", "c", "d", "b"}));
}

// Items equal in every key, written down in their sorted order; an item may take any of a
// group's times, which are all the same instant.
struct Group {
  std::string id;
  std::vector<std::string_view> times;
  std::int64_t position = 0;
};

// Returns `count` items, each drawn from a random group, numbered in read order, and the group of
// each item.
std::pair<std::vector<Item>, std::vector<std::size_t>> draw(const std::vector<Group>& groups,
                                                            std::size_t count,
                                                            std::mt19937& random) {
  std::vector<Item> items;
  std::vector<std::size_t> group_of;
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t group = random() % groups.size();
    const Group& drawn = groups[group];
    // The group's times are one instant written with different offsets, so the choice among them
    // must not affect the sort.
    items.push_back({.id = drawn.id,
                     .time = at(drawn.times[random() % drawn.times.size()]),
                     .position = drawn.position,
                     .read_order = static_cast<int>(index)});
    group_of.push_back(group);
  }
  return {items, group_of};
}

// Returns the read orders of the items group by group, in the order `sorted_groups` gives, each
// group's items in the order they were read: what a stable sort must give.
std::vector<int> stable_order(const std::vector<std::size_t>& group_of,
                              const std::vector<std::size_t>& sorted_groups) {
  std::vector<int> out;
  for (const std::size_t group : sorted_groups) {
    // For items drawn from groups 2, 0 and 2 and the sorted groups 0, 1, 2, this gives 1, 0, 2.
    for (std::size_t index = 0; index < group_of.size(); ++index) {
      if (group_of[index] == group) out.push_back(static_cast<int>(index));
    }
  }
  return out;
}

TEST(OrderTest, LongListsSortStablyByMoment) {
  // Each pair of times is one instant: 22:30-01:30 on 1 January is midnight UTC on the 2nd. The
  // first two groups differ only by id, and the third is a single nanosecond later.
  const std::vector<Group> groups = {
      {"a", {"2024-01-01T00:00:00Z", "2024-01-01T01:00:00+01:00"}},
      {"b", {"2024-01-01T00:00:00Z", "2023-12-31T23:00:00-01:00"}},
      {"a", {"2024-01-01T00:00:00.000000001Z"}},
      {"a", {"2024-01-02T00:00:00Z", "2024-01-01T22:30:00-01:30"}},
      {"c", {"2024-01-02T00:00:00Z"}},
  };
  std::mt19937 random(20240506);
  // The smallest sizes cover lists with little or nothing to compare. From 20 up, five groups must
  // repeat, so stability is really put to the test.
  for (const std::size_t size : {0u, 1u, 2u, 20u, 21u, 64u, 257u}) {
    const auto [items, group_of] = draw(groups, size, random);
    auto oldest_first = items;
    sort_by_moment(oldest_first, kTimeOf, kIdOf, kOldestFirst);
    EXPECT_EQ(read_orders(oldest_first), stable_order(group_of, {0, 1, 2, 3, 4})) << size;

    auto newest_first = items;
    sort_by_moment(newest_first, kTimeOf, kIdOf, kNewestFirst);
    // Groups 3 and 4 share the latest instant and go a before c, then comes group 2, then 0 and 1,
    // again by id. Only the instants are reversed, not the ids or the read order.
    EXPECT_EQ(read_orders(newest_first), stable_order(group_of, {3, 4, 2, 0, 1})) << size;
  }
}

TEST(OrderTest, LongListsSortStablyByKey) {
  // The times are all alike because this sort is given only the position and the id.
  const std::vector<Group> groups = {
      {"a", {"2024-01-01T00:00:00Z"}, -3}, {"b", {"2024-01-01T00:00:00Z"}, -3},
      {"a", {"2024-01-01T00:00:00Z"}, 0},  {"a", {"2024-01-01T00:00:00Z"}, 7},
      {"c", {"2024-01-01T00:00:00Z"}, 7},  {"a", {"2024-01-01T00:00:00Z"}, 10},
  };
  std::mt19937 random(7);
  for (const std::size_t size : {0u, 1u, 2u, 20u, 21u, 64u, 257u}) {
    auto [items, group_of] = draw(groups, size, random);
    sort_by_key(items, kPositionOf, kIdOf);
    EXPECT_EQ(read_orders(items), stable_order(group_of, {0, 1, 2, 3, 4, 5})) << size;
  }
}

}  // namespace
}  // namespace tessel::store::order
