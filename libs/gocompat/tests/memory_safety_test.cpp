// Faults that only a memory checker sees: each test reads freed memory (and fails under
// AddressSanitizer) if its guard is removed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "tessel/gocompat/json/internal/inline_vector.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json {
namespace {

TEST(InlineVector, PushingOneOfItsOwnEntriesWhenFullCopiesItBeforeGrowing) {
  internal::InlineVector<std::uint64_t, 2> values;
  for (std::uint64_t i = 0; i < 4; ++i) values.push_back(10 + i);  // on the heap, full at 4
  values.push_back(values[0]);  // growing frees the block that values[0] lives in
  values.push_back(values[1]);
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[4], 10u);
  EXPECT_EQ(values[5], 11u);
}

TEST(RawTree, ViewsSurviveAMoveOfTheirTree) {
  const std::string input = R"({"a":[1,"two"],"b":true})";
  auto first_home = std::make_unique<RawTree>(scan(input).value());
  const Raw root = first_home->root();
  const Raw list = root.member_value(0);
  RawTree second_home = std::move(*first_home);
  first_home.reset();  // the tree's first home is freed; its values now live in second_home

  EXPECT_EQ(root.kind(), RawKind::Object);
  ASSERT_EQ(root.size(), 2u);
  EXPECT_EQ(list.element(1).string_body(), "two");
  EXPECT_TRUE(root.member_value(1).bool_value());
  EXPECT_EQ(second_home.root().slice(), input);
}

}  // namespace
}  // namespace tessel::gocompat::json
