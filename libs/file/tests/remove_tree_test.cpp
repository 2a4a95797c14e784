#include "tessel/file/remove_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "posix_folder.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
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

// A file system mounted inside the tree is another device: the removal stops at its mount point
// and names it, and nothing on it is removed. The double reports another device there, and where
// the machine lets the test mount a memory file system (as root), a real one is mounted.
TEST(RemoveTreeTest, NeverEntersAFileSystemMountedInsideTheTree) {
  TempFolder root;
  write_file(root / "tree/own.txt", "x");
  write_file(root / "tree/p/mounted/theirs.txt", "kept");
  testing::FaultyFileSystem faulty;
  faulty.report_other_device(root / "tree/p/mounted");
  const auto stopped = remove_tree(faulty, root / "tree");
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().path, root / "tree/p/mounted");
  EXPECT_EQ(stopped.error().source.code(), EXDEV);
  EXPECT_EQ(read_file_or_missing(root / "tree/p/mounted/theirs.txt"), "kept");
  std::filesystem::remove_all(root / "tree/p/mounted");

  make_folder(root / "tree/p/mounted");
  if (::mount("tessel-test", (root / "tree/p/mounted").c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "this machine does not let the test mount a file system: "
                 << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{root / "tree/p/mounted"};
  write_file(root / "tree/p/mounted/theirs.txt", "kept");
  make_folder(root / "tree/p/mounted/folder");

  const auto removed = remove_tree(posix_file_system(), root / "tree");
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().path, root / "tree/p/mounted");
  EXPECT_EQ(removed.error().source.code(), EXDEV);
  EXPECT_EQ(read_file_or_missing(root / "tree/p/mounted/theirs.txt"), "kept");
  EXPECT_TRUE(exists(root / "tree/p/mounted/folder"));
}

// A folder bound inside the tree from elsewhere keeps the tree's device: the removal sees its mount
// point all the same (a folder's status tells it, and so do the mount ids older kernels give) and
// stops there, with every file of the bound folder left. The double reports a mount root where
// the machine does not let the test bind one.
TEST(RemoveTreeTest, NeverEntersAFolderBoundInsideTheTree) {
  TempFolder root;
  TempFolder outside;
  write_file(root / "tree/own.txt", "x");
  write_file(outside / "bound/theirs.txt", "kept");
  write_file(outside / "bound/folder/deeper.txt", "kept too");
  make_folder(root / "tree/p/mounted");
  FileSystem* file_system = &posix_file_system();
  testing::FaultyFileSystem faulty;
  struct Unmount {
    std::string at;
    ~Unmount() {
      if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
    }
  } unmount;
  if (::mount((outside / "bound").c_str(), (root / "tree/p/mounted").c_str(), nullptr, MS_BIND,
              nullptr) == 0) {
    unmount.at = root / "tree/p/mounted";
    auto folder = posix_file_system().open_folder(root / "tree/p", Links::kDoNotFollow);
    ASSERT_TRUE(folder.has_value());
    const auto status = (*folder)->status("mounted");
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->mount_root);
    const auto own = posix_file_system().open_folder(root / "tree", Links::kDoNotFollow);
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE((*own)->status("p")->mount_root);
    // As a kernel before 5.8 tells it.
    const int p = ::open((root / "tree/p").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(p, 0);
    EXPECT_TRUE(mount_id_differs(p, "mounted"));
    EXPECT_FALSE(mount_id_differs(p, "."));
    ::close(p);
  } else {
    std::filesystem::copy(outside / "bound", root / "tree/p/mounted",
                          std::filesystem::copy_options::recursive);
    faulty.report_mount_root(root / "tree/p/mounted");
    file_system = &faulty;
  }
  const auto stopped = remove_tree(*file_system, root / "tree");
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().path, root / "tree/p/mounted");
  EXPECT_EQ(stopped.error().source.code(), EXDEV);
  EXPECT_EQ(read_file_or_missing(root / "tree/p/mounted/theirs.txt"), "kept");
  EXPECT_EQ(read_file_or_missing(outside / "bound/theirs.txt"), "kept");
  EXPECT_EQ(read_file_or_missing(outside / "bound/folder/deeper.txt"), "kept too");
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

// Makes `levels` nested folders named `name` under `root`, each holding a file, by handles (the
// whole path is far past what the system resolves in one call).
void make_deep_tree(const std::string& root, int levels, const std::string& name) {
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (int level = 0; level < levels; ++level) {
    ASSERT_EQ(::mkdirat(folder, name.c_str(), 0700), 0) << level;
    const int file = ::openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ::close(file);
    const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    ASSERT_GE(next, 0) << level;
    folder = next;
  }
  ::close(folder);
}

// Trees no path reaches whole: 3,000 levels, and 40 levels of 200-byte names (over 8,000 bytes).
// Made on a memory file system where there is one, as removing thousands of folders from a disk
// waits on the disk.
TEST(RemoveTreeTest, ATreeOfAnyDepthOrPathLengthIsRemoved) {
  const struct {
    int levels;
    std::string name;
  } cases[] = {{3000, "d"}, {40, std::string(200, 'n')}};
  TempFolder fallback;
  std::string base = fallback.path();
  char pattern[] = "/dev/shm/tessel-tree-XXXXXX";
  if (::mkdtemp(pattern) != nullptr) base = pattern;
  for (const auto& one : cases) {
    const std::string tree = base + "/tree";
    make_folder(tree);
    make_deep_tree(tree, one.levels, one.name);
    const auto removed = remove_tree(posix_file_system(), tree);
    ASSERT_TRUE(removed.has_value())
        << removed.error().path.size() << " bytes: " << removed.error().source.display();
    EXPECT_FALSE(exists(tree)) << one.levels;
  }
  if (base != fallback.path()) ::rmdir(base.c_str());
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
