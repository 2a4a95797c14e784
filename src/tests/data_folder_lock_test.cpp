// The data folder's lock: one holder at a time, whichever path names the folder, nothing written
// into the folder for it, and a folder that cannot be made left for the stores to report.
#include "app/data_folder_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tessel/file/file_system.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::state {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderLock, OneHolderAtATimeUnderAnyPathToTheFolder) {
  test_support::TempFolder root;
  const std::string data = root / "data";
  fs::create_symlink(data, root / "link");

  auto first = DataFolderLock::acquire(file::posix_file_system(), data);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->held());
  for (const std::string& path : {data, root / "link"}) {
    auto second = DataFolderLock::acquire(file::posix_file_system(), path);
    ASSERT_FALSE(second.has_value()) << path;
    EXPECT_EQ(second.error(), "the data folder " + path + " is in use by another Tessel");
  }
  // The claim writes nothing: the folder stays empty, so no backup or listing can meet it.
  EXPECT_TRUE(fs::is_empty(data));

  *first = DataFolderLock();
  auto after = DataFolderLock::acquire(file::posix_file_system(), root / "link");
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(after->held());
}

TEST(DataFolderLock, MakesAMissingFolderPrivate) {
  test_support::TempFolder root;
  const std::string data = root / "a/b/data";
  auto lock = DataFolderLock::acquire(file::posix_file_system(), data);
  ASSERT_TRUE(lock.has_value());
  EXPECT_TRUE(lock->held());
  struct stat status {};
  ASSERT_EQ(::stat(data.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(DataFolderLock, AFolderThatCannotBeMadeIsLeftToTheStores) {
  test_support::TempFolder root;
  std::ofstream(root / "Library") << "a file";
  auto lock = DataFolderLock::acquire(file::posix_file_system(), root / "Library/data");
  ASSERT_TRUE(lock.has_value());
  EXPECT_FALSE(lock->held());
  EXPECT_EQ(lock->warning(), "");
}

}  // namespace
}  // namespace tessel::state
