/*
 * Exercises remove_durably through a faulty double working on real temporary folders. One test
 * compares it with a plain remove_file across a power cut, the other checks which path an error
 * carries when the file is absent or the folder's sync fails.
 */
#include "tessel/file/durable_remove.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::file {
namespace {

using test_support::exists;
using test_support::TempFolder;
using test_support::write_file;
using testing::Fault;
using testing::FaultyFileSystem;
using testing::Step;

TEST(DurableRemoveTest, ARemovedFileStaysRemovedAfterAPowerCut) {
  TempFolder root;
  write_file(root / "kept/a.json", "{}");
  write_file(root / "plain/a.json", "{}");
  FaultyFileSystem disk;

  ASSERT_TRUE(remove_durably(disk, root / "kept/a.json").has_value());
  // The plain removal succeeds as well, so only the power cut tells the two apart.
  ASSERT_TRUE(disk.remove_file(root / "plain/a.json").has_value());
  disk.power_cut();

  EXPECT_FALSE(exists(root / "kept/a.json"));
  // What a removal without the folder's sync leaves: the file is back.
  EXPECT_TRUE(exists(root / "plain/a.json"));
}

TEST(DurableRemoveTest, AMissingFileIsNotFoundAndAFailedSyncNamesTheFolder) {
  TempFolder root;
  FaultyFileSystem disk;
  const auto missing = remove_durably(disk, root / "none.json");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().source.is_not_found());
  EXPECT_EQ(missing.error().path, root / "none.json");

  write_file(root / "a.json", "{}");
  disk.inject(Fault{.step = Step::kSyncFolder, .code = EIO});
  const auto unsynced = remove_durably(disk, root / "a.json");
  ASSERT_FALSE(unsynced.has_value());
  // The error carries the folder's path, not the file's, because the sync is the step that failed.
  EXPECT_EQ(unsynced.error(), (FileError{root.path(), OsError::from_code(EIO)}));
  // The removal came before the failed sync, so an error here does not mean the file is still
  // there.
  EXPECT_FALSE(exists(root / "a.json"));
}

}  // namespace
}  // namespace tessel::file
