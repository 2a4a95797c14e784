#include "tessel/file/remove_tree.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::file {
namespace {

using test_support::exists;
using test_support::make_folder;
using test_support::read_file_or_missing;
using test_support::TempFolder;
using test_support::write_file;

TEST(RemoveTreeTest, RemovesAFolderWithNestedFilesFoldersAndHiddenEntries) {
  TempFolder root;
  write_file(root / "tree/a.json", "{}");
  write_file(root / "tree/.hidden", "x");
  write_file(root / "tree/sub/deeper/b.bin", "y");
  make_folder(root / "tree/empty");
  ASSERT_TRUE(remove_tree(posix_file_system(), root / "tree").has_value());
  EXPECT_FALSE(exists(root / "tree"));
}

TEST(RemoveTreeTest, RemovesLinksWithoutFollowingThem) {
  TempFolder root;
  TempFolder outside;
  write_file(outside / "folder/file.txt", "kept");
  write_file(outside / "file.txt", "kept too");
  write_file(root / "tree/own.txt", "x");
  ASSERT_EQ(::symlink((outside / "folder").c_str(), (root / "tree/to_folder").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "file.txt").c_str(), (root / "tree/to_file").c_str()), 0);
  ASSERT_EQ(::symlink((root / "nowhere").c_str(), (root / "tree/dangling").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "folder").c_str(), (root / "link").c_str()), 0);

  ASSERT_TRUE(remove_tree(posix_file_system(), root / "tree").has_value());
  ASSERT_TRUE(remove_tree(posix_file_system(), root / "link").has_value());
  EXPECT_FALSE(exists(root / "tree") || exists(root / "link"));
  EXPECT_EQ(read_file_or_missing(outside / "folder/file.txt"), "kept");
  EXPECT_EQ(read_file_or_missing(outside / "file.txt"), "kept too");
}

TEST(RemoveTreeTest, AMissingPathCountsAsRemoved) {
  TempFolder root;
  EXPECT_TRUE(remove_tree(posix_file_system(), root / "missing").has_value());
  write_file(root / "file", "x");
  EXPECT_TRUE(remove_tree(posix_file_system(), root / "file").has_value());
  EXPECT_FALSE(exists(root / "file"));
}

TEST(RemoveTreeTest, AFolderManyLevelsDeepIsRemoved) {
  TempFolder root;
  std::string path = root / "tree";
  for (int depth = 0; depth < 64; ++depth) path += "/d";
  make_folder(path);
  write_file(path + "/leaf", "x");
  ASSERT_TRUE(remove_tree(posix_file_system(), root / "tree").has_value());
  EXPECT_FALSE(exists(root / "tree"));
}

TEST(RemoveTreeTest, AFailureNamesTheEntryThatCouldNotBeRemoved) {
  TempFolder root;
  write_file(root / "tree/file", "x");
  // Not a folder where one is expected: the removal of the top stops with ENOTDIR naming it.
  const auto removed = remove_tree(posix_file_system(), root / "tree/file/below");
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().path, root / "tree/file/below");
  EXPECT_EQ(removed.error().source, OsError::from_code(ENOTDIR));
}

}  // namespace
}  // namespace tessel::file
