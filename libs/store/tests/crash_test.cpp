/*
 * Runs the record rewrite loop with five kills in a temporary folder and compares its report with
 * the expected one.
 */
#include <gtest/gtest.h>

#include "support/crash_loop.hpp"
#include "support/temp_folder.hpp"

namespace tessel::store {
namespace {

TEST(CrashTest, AWriterKilledMidRewriteLeavesOneWholeVersion) {
  const testing::TempFolder root;
  testing::CrashLoop loop = testing::record_rewrite_loop(root / "r.json");
  loop.kills = 5;
  EXPECT_EQ(testing::run_crash_loop(loop), "");
}

}  // namespace
}  // namespace tessel::store
