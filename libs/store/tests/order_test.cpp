#include "tessel/store/order.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tessel::store::order {
namespace {

// A time with an offset, ordered by instant alone, as record times are.
struct Moment {
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;
  std::int32_t offset = 0;
};

std::strong_ordering compare_instants(const Moment& a, const Moment& b) {
  if (auto by_seconds = a.seconds <=> b.seconds; by_seconds != 0) return by_seconds;
  return a.nanos <=> b.nanos;
}

struct Item {
  std::string id{};
  Moment at{};
  std::string name{};
  std::int64_t position = 0;
  int read_order = 0;  // where the item stood before sorting
};

const auto kMomentOf = [](const Item& item) -> const Moment& { return item.at; };
const auto kIdOf = [](const Item& item) -> const std::string& { return item.id; };
const auto kNameOf = [](const Item& item) -> const std::string& { return item.name; };
const auto kPositionOf = [](const Item& item) { return item.position; };

std::vector<std::string> ids(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& item : items) out.push_back(item.id);
  return out;
}

TEST(OrderTest, ByMomentBreaksTiesByIdInBothDirections) {
  const std::vector<Item> read = {
      {.id = "b", .at = {.seconds = 200}},
      {.id = "c", .at = {.seconds = 100, .nanos = 5}},
      {.id = "a", .at = {.seconds = 200}},
      {.id = "d", .at = {.seconds = 100}},
  };
  auto oldest_first = read;
  sort_by_moment(oldest_first, kMomentOf, kIdOf, false);
  EXPECT_EQ(ids(oldest_first), (std::vector<std::string>{"d", "c", "a", "b"}));

  auto newest_first = read;
  sort_by_moment(newest_first, kMomentOf, kIdOf, true);
  EXPECT_EQ(ids(newest_first), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(OrderTest, ByMomentIgnoresTheZoneOffset) {
  // 12:00Z and 14:00+02:00 are the same instant; 13:00+02:00 is an hour earlier.
  std::vector<Item> items = {
      {.id = "z", .at = {.seconds = 43200}},
      {.id = "y", .at = {.seconds = 43200, .offset = 7200}},
      {.id = "x", .at = {.seconds = 39600, .offset = 7200}},
  };
  sort_by_moment(items, kMomentOf, kIdOf, false);
  EXPECT_EQ(ids(items), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(OrderTest, ByKeyComparesTextAsUnsignedBytes) {
  std::vector<Item> items = {
      {.id = "1", .name = "bob"},      {.id = "2", .name = "alice"}, {.id = "3", .name = "Alice"},
      {.id = "4", .name = "\xC3\xA9"}, {.id = "5", .name = "zed"},   {.id = "0", .name = "alice"},
      {.id = "6", .name = "ali"},
  };
  sort_by_key(items, kNameOf, kIdOf);
  EXPECT_EQ(ids(items), (std::vector<std::string>{"3", "6", "0", "2", "1", "5", "4"}));
}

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

TEST(OrderTest, RecordsEqualInEveryKeyKeepTheirReadOrder) {
  std::vector<Item> items;
  for (int index = 0; index < 30; ++index) {
    items.push_back(
        {.id = "same", .at = {.seconds = 100}, .name = "same", .position = 7, .read_order = index});
  }
  sort_by_moment(items, kMomentOf, kIdOf, true);
  for (int index = 0; index < 30; ++index) EXPECT_EQ(items[index].read_order, index);
  sort_by_key(items, kNameOf, kIdOf);
  for (int index = 0; index < 30; ++index) EXPECT_EQ(items[index].read_order, index);
}

// The reference: insertion sort, each record moved left past every earlier record it sorts
// before.
template <typename Less>
void insertion_sort(std::vector<Item>& items, Less less) {
  for (std::size_t index = 1; index < items.size(); ++index) {
    for (std::size_t at = index; at > 0 && less(items[at], items[at - 1]); --at) {
      std::swap(items[at], items[at - 1]);
    }
  }
}

TEST(OrderTest, LongListsSortAsInsertionSortDoes) {
  std::mt19937 random(20240506);
  for (const std::size_t size : {0u, 1u, 2u, 20u, 21u, 64u, 257u}) {
    std::vector<Item> items;
    for (std::size_t index = 0; index < size; ++index) {
      items.push_back({
          .id = std::string(1, static_cast<char>('a' + random() % 4)),
          .at = {.seconds = static_cast<std::int64_t>(random() % 5),
                 .nanos = static_cast<std::uint32_t>(random() % 2)},
          .name = std::string(1, static_cast<char>('A' + random() % 3)),
          .position = static_cast<std::int64_t>(random() % 6) - 3,
          .read_order = static_cast<int>(index),
      });
    }
    const auto same_order = [](const std::vector<Item>& a, const std::vector<Item>& b) {
      for (std::size_t index = 0; index < a.size(); ++index) {
        if (a[index].read_order != b[index].read_order) return false;
      }
      return a.size() == b.size();
    };

    for (const bool newest_first : {false, true}) {
      auto sorted = items;
      sort_by_moment(sorted, kMomentOf, kIdOf, newest_first);
      auto reference = items;
      insertion_sort(reference, [&](const Item& a, const Item& b) {
        const auto by_moment = compare_instants(a.at, b.at);
        if (by_moment != 0) return newest_first ? by_moment > 0 : by_moment < 0;
        return a.id < b.id;
      });
      EXPECT_TRUE(same_order(sorted, reference)) << size << " newest first " << newest_first;
    }

    auto sorted = items;
    sort_by_key(sorted, kPositionOf, kIdOf);
    auto reference = items;
    insertion_sort(reference, [](const Item& a, const Item& b) {
      return a.position < b.position || (a.position == b.position && a.id < b.id);
    });
    EXPECT_TRUE(same_order(sorted, reference)) << size;
  }
}

}  // namespace
}  // namespace tessel::store::order
