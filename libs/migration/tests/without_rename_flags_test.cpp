// Restores and migrations on a file system that refuses rename flags (EINVAL from renameat2 with
// any flag, as an NFS client or FUSE without rename2 gives): a restore succeeds, a failing
// migration rolls back and leaves the workspace free for the next run, and a few of each killed
// part way come back whole. The slow tests kill many more.
#include "shared/without_rename_flags.hpp"

#include <gtest/gtest.h>

namespace tessel::migration {
namespace {

using RenameFlagsTest = testing::WithoutRenameFlags;

TEST_F(RenameFlagsTest, ARestoreAndARolledBackMigrationSucceedAndTheNextRunIsFree) {
  fill("old", 10, true);
  testing::write_zip(home_ / "in.zip", {{"tasks/b.json", R"({"id": "b"})"},
                                        {"manifest.json", R"({"dataVersion": 13})"}});
  Flagless flagless;
  const auto restored =
      backup::restore(environment(flagless.faulty).context, home_ / "in.zip", restore_options());
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  ASSERT_TRUE(backup::finish_restore(environment(flagless.faulty).context).has_value());
  EXPECT_EQ(data_files(), (std::map<std::string, std::string>{{"tasks/b.json", R"({"id": "b"})"}}));
  ASSERT_TRUE(restored->safety_archive.has_value());
  EXPECT_EQ(testing::unzip_entry(*restored->safety_archive, "tasks/zz.json"), "{");

  fill("old", 10, true);
  const auto before = data_files();
  EXPECT_TRUE(rolled_back(flagless.faulty));
  EXPECT_EQ(data_files(), before);
  // Nothing of the first run stands in the way of the next.
  EXPECT_TRUE(rolled_back(flagless.faulty));
  EXPECT_EQ(data_files(), before);
}

TEST_F(RenameFlagsTest, AFewRestoresKilledPartWayComeBackWhole) { kill_restores(4); }

TEST_F(RenameFlagsTest, AFewRollbacksKilledPartWayComeBackWhole) { kill_rollbacks(4); }

}  // namespace
}  // namespace tessel::migration
