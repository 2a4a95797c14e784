// Thirty restores and thirty rolled-back migrations killed at random moments on a file system
// that refuses rename flags: each comes back as the old folder or the new one, whole.
#include <gtest/gtest.h>

#include "shared/without_rename_flags.hpp"

namespace tessel::migration {
namespace {

using RenameFlagsKillTest = testing::WithoutRenameFlags;

TEST_F(RenameFlagsKillTest, ThirtyRestoresKilledAnywhereLeaveTheOldFolderOrTheNew) {
  kill_restores(30);
}

TEST_F(RenameFlagsKillTest, ThirtyRollbacksKilledAnywhereEndRolledBackWhenRunAgain) {
  kill_rollbacks(30);
}

}  // namespace
}  // namespace tessel::migration
