/*
 * Tests reading, listing, searching and purging in the data folder on a real temporary folder
 * through the POSIX file system. Lookups, record listings and purges take a missing folder as an
 * ordinary answer, while read_dir and top_level_dirs report it as an error; something of the wrong
 * type in the folder's place is an error for all of these. Listings are in raw byte order, which
 * also settles which project a search finds first. Some functions return the bare system error and
 * others a StoreError with the path, and the expectations keep the two apart.
 */
#include "tessel/store/fs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_folder.hpp"

namespace tessel::store::fs {
namespace {

using testing::exists;
using testing::make_folder;
using testing::mode_of;
using testing::read_file_or_missing;
using testing::TempFolder;
using testing::write_file;

class FsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with a folder of its own.
  TempFolder root_;
};

// A file or parent folder that does not exist gives "not found". A path that leads through a plain
// file, or that names a folder, is reported with its path and cause, since something does stand
// there.
TEST_F(FsTest, ReadFileTellsMissingFromUnreadable) {
  write_file(root_ / "a.json", "content");
  write_file(root_ / "plain", "x");
  make_folder(root_ / "folder.json");

  EXPECT_EQ(read_file(file::posix_file_system(), root_ / "a.json").value(), "content");
  EXPECT_EQ(read_file(file::posix_file_system(), root_ / "b.json").error(),
            StoreError::not_found());
  EXPECT_EQ(read_file(file::posix_file_system(), root_ / "gone/b.json").error(),
            StoreError::not_found());
  EXPECT_EQ(read_file(file::posix_file_system(), root_ / "plain/b.json").error().display(),
            root_ / "plain/b.json: Not a directory (os error 20)");
  EXPECT_EQ(read_file(file::posix_file_system(), root_ / "folder.json").error().display(),
            root_ / "folder.json: Is a directory (os error 21)");
}

TEST_F(FsTest, ReadFileRefusesPipesAndDevices) {
  // Reading a pipe would wait for a writer, and a device such as /dev/zero never ends.
  ASSERT_EQ(::mkfifo((root_ / "pipe.json").c_str(), 0600), 0);
  // The link is followed before the type is checked, so it is the device behind it that is
  // refused.
  ASSERT_EQ(::symlink("/dev/null", (root_ / "device.json").c_str()), 0);
  EXPECT_EQ(read_file(file::posix_file_system(), root_ / "pipe.json").error().display(),
            root_ / "pipe.json: not a regular file");
  EXPECT_EQ(read_file(file::posix_file_system(), root_ / "device.json").error().display(),
            root_ / "device.json: not a regular file");
}

TEST_F(FsTest, MakeDirCreatesParentsWithMode0700) {
  const std::string folder = root_ / "data/p1/wiki";
  ASSERT_TRUE(file::make_dir(file::posix_file_system(), folder).has_value());
  EXPECT_EQ(mode_of(root_ / "data"), 0700u);
  EXPECT_EQ(mode_of(root_ / "data/p1"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  // Making a folder that already exists succeeds, and so does a path with a trailing slash, so
  // callers need not check first.
  EXPECT_TRUE(file::make_dir(file::posix_file_system(), folder).has_value());
  EXPECT_TRUE(ensure_dir(file::posix_file_system(), folder + "/").has_value());
}

// A file in the folder's own place gives EEXIST, and a file in the place of a parent gives
// ENOTDIR. make_dir returns the bare cause, to which ensure_dir adds the path that was asked for.
TEST_F(FsTest, MakeDirFailsWhereAFileStands) {
  write_file(root_ / "reminders", "not a folder");
  EXPECT_EQ(file::make_dir(file::posix_file_system(), root_ / "reminders").error(),
            file::OsError::from_code(EEXIST));
  EXPECT_EQ(ensure_dir(file::posix_file_system(), root_ / "reminders").error().display(),
            root_ / "reminders: File exists (os error 17)");
  EXPECT_EQ(ensure_dir(file::posix_file_system(), root_ / "reminders/sub").error().display(),
            root_ / "reminders/sub: Not a directory (os error 20)");
}

// In bytes, a dot (2E) comes before A (41), A before a (61), and the two-byte é (C3 A9) last; a
// locale's order would differ. The flag tells folders from the rest, and it is false for a link
// even when the link leads to a folder.
TEST_F(FsTest, ReadDirSortsByRawBytesAndDoesNotFollowLinks) {
  for (const char* name : {"b", "a", "A", ".x", "\xC3\xA9", "ab"}) write_file(root_ / name, "");
  make_folder(root_ / "d");
  ASSERT_EQ(::symlink((root_ / "d").c_str(), (root_ / "link").c_str()), 0);

  const auto entries = read_dir(file::posix_file_system(), root_.path());
  ASSERT_TRUE(entries.has_value());
  const std::vector<Entry> expected = {
      {".x", false}, {"A", false}, {"a", false},    {"ab", false},
      {"b", false},  {"d", true},  {"link", false}, {"\xC3\xA9", false},
  };
  EXPECT_EQ(*entries, expected);
}

TEST_F(FsTest, ReadDirFailsForAMissingFolderOrAFile) {
  write_file(root_ / "file", "");
  EXPECT_EQ(read_dir(file::posix_file_system(), root_ / "missing").error(),
            file::OsError::from_code(ENOENT));
  EXPECT_EQ(read_dir(file::posix_file_system(), root_ / "file").error(),
            file::OsError::from_code(ENOTDIR));
}

// Hidden files are left out, the ending must be .json in lower case, and a temporary file such as
// a.json.tmp does not count, so a write cut short never shows up as a record.
TEST_F(FsTest, RecordFilesKeepsVisibleJsonFilesInByteOrder) {
  const std::string folder = root_ / "tasks";
  for (const char* name :
       {"b.json", "a.json", "A.json", ".x.json", "notes.txt", "c.JSON", "a.json.tmp"}) {
    write_file(folder + "/" + name, "{}");
  }
  // Named like records, but not files: none of them is a record.
  make_folder(folder + "/d.json");
  ASSERT_EQ(::mkfifo((folder + "/fifo.json").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(root_.path().c_str(), (folder + "/to-folder.json").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (folder + "/dangling.json").c_str()), 0);
  // Links are followed here, unlike in read_dir: this one leads to a regular file and counts as a
  // record, while the links to a folder and to nothing do not.
  ASSERT_EQ(::symlink("a.json", (folder + "/to-file.json").c_str()), 0);

  const auto files = record_files(file::posix_file_system(), folder);
  ASSERT_TRUE(files.has_value());
  // Two layers: the outer one holds an error, the inner one is empty when the folder does not
  // exist. Both must be checked before the list is used.
  ASSERT_TRUE(files->has_value());
  EXPECT_EQ(**files, (std::vector<std::string>{folder + "/A.json", folder + "/a.json",
                                               folder + "/b.json", folder + "/to-file.json"}));
  // The folder's own spelling is kept: names are appended without cleaning.
  EXPECT_EQ((*record_files(file::posix_file_system(), folder + "/")).value().front(),
            folder + "/A.json");
  EXPECT_EQ((*record_files(file::posix_file_system(), root_ / "./tasks")).value().front(),
            root_ / "./tasks/A.json");
}

// A kind folder that was never made simply has no records, but a file in its place is an error.
TEST_F(FsTest, RecordFilesOfAMissingFolderIsAbsentAndOfAFileAnError) {
  write_file(root_ / "tasks", "not a folder");
  const auto missing = record_files(file::posix_file_system(), root_ / "reminders");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());

  EXPECT_EQ(record_files(file::posix_file_system(), root_ / "tasks").error(),
            file::OsError::from_code(ENOTDIR));
  // The same failure as above, now as a StoreError that carries the path.
  EXPECT_EQ(entity_files(file::posix_file_system(), root_ / "tasks").error().display(),
            root_ / "tasks: Not a directory (os error 20)");
}

// The marker need not be a file: a folder named project.json is enough. A dangling link is not,
// because its target is what counts. A missing folder or a plain file in the folder's place gives
// false and no error.
TEST_F(FsTest, IsProjectDirLooksForAnyProjectJsonEntry) {
  write_file(root_ / "p1/project.json", "{}");
  make_folder(root_ / "p2/project.json");
  make_folder(root_ / "tasks");
  make_folder(root_ / "p3");
  ASSERT_EQ(::symlink("nowhere", (root_ / "p3/project.json").c_str()), 0);

  write_file(root_ / "file", "");

  EXPECT_TRUE(is_project_dir(file::posix_file_system(), root_ / "p1").value());
  EXPECT_TRUE(is_project_dir(file::posix_file_system(), root_ / "p2").value());
  EXPECT_FALSE(is_project_dir(file::posix_file_system(), root_ / "tasks").value());
  EXPECT_FALSE(is_project_dir(file::posix_file_system(), root_ / "p3").value());
  EXPECT_FALSE(is_project_dir(file::posix_file_system(), root_ / "missing").value());
  EXPECT_FALSE(is_project_dir(file::posix_file_system(), root_ / "file").value());
}

// Folders without a project.json and hidden ones are listed as well, so a caller that wants
// projects only must filter the list itself. Plain files such as settings.json are left out.
TEST_F(FsTest, TopLevelDirsListsEveryFolderInNameOrder) {
  make_folder(root_ / "tasks");
  make_folder(root_ / "_backup");
  make_folder(root_ / ".hidden");
  write_file(root_ / "p1/project.json", "{}");
  write_file(root_ / "settings.json", "{}");

  EXPECT_EQ(top_level_dirs(file::posix_file_system(), root_.path()).value(),
            (std::vector<std::string>{".hidden", "_backup", "p1", "tasks"}));
  EXPECT_EQ(top_level_dirs(file::posix_file_system(), root_ / "missing").error(),
            file::OsError::from_code(ENOENT));
}

TEST_F(FsTest, FindAcrossProjectsTakesTheFirstFolderByName) {
  // Written before the copy in a, so that the order of creation cannot be what makes a win.
  write_file(root_ / "b/wiki/x.json", "{}");
  write_file(root_ / "a/wiki/x.json", "{}");
  write_file(root_ / "c/wiki/y.json", "{}");

  EXPECT_EQ(find_project_holding(file::posix_file_system(), root_.path(), "wiki", "x").value(),
            "a");
  EXPECT_EQ(find_across_projects(file::posix_file_system(), root_.path(), "wiki", "x").value(),
            root_ / "a/wiki/x.json");
  // No project.json is needed.
  EXPECT_EQ(find_across_projects(file::posix_file_system(), root_.path(), "wiki", "y").value(),
            root_ / "c/wiki/y.json");
  // The same miss in two forms: find_project_holding gives an empty optional, and
  // find_across_projects turns it into a "not found" error.
  EXPECT_EQ(find_project_holding(file::posix_file_system(), root_.path(), "wiki", "z").value(),
            std::nullopt);
  EXPECT_EQ(find_across_projects(file::posix_file_system(), root_.path(), "wiki", "z").error(),
            StoreError::not_found());
  EXPECT_EQ(find_across_projects(file::posix_file_system(), root_.path(), "meetings", "x").error(),
            StoreError::not_found());
}

// A data folder that does not exist yet holds no records, so nothing is found. A root that exists
// but cannot be listed is an error instead, as the record might be there.
TEST_F(FsTest, FindAcrossProjectsOfAMissingRootIsNotFoundAndOfAnUnlistableOneAnError) {
  write_file(root_ / "file", "");
  EXPECT_EQ(find_project_holding(file::posix_file_system(), root_ / "missing", "wiki", "x").value(),
            std::nullopt);
  EXPECT_EQ(find_across_projects(file::posix_file_system(), root_ / "missing", "wiki", "x").error(),
            StoreError::not_found());
  EXPECT_EQ(find_across_projects(file::posix_file_system(), root_ / "file", "wiki", "x").error(),
            StoreError::io(root_ / "file", file::OsError::from_code(ENOTDIR)));
}

// The folder a comes first by name, but a path through its plain file wiki leads nowhere. The
// search must go on to b, although the same kind of obstacle at the root itself is an error.
TEST_F(FsTest, FindAcrossProjectsPassesOverAKindFolderThatIsAFile) {
  write_file(root_ / "a/wiki", "not a folder");
  write_file(root_ / "b/wiki/x.json", "{}");
  EXPECT_EQ(find_project_holding(file::posix_file_system(), root_.path(), "wiki", "x").value(),
            "b");
}

TEST_F(FsTest, FindAcrossProjectsNeverLooksOutsideTheDataFolder) {
  // Without the id check, each of these ids would be cleaned into a path to an existing file
  // outside the data folder or outside its kind folder.
  const std::string data = root_ / "data";
  // From data/p/wiki, the first id climbs three levels to outside/wiki/secret.json, the second
  // climbs one to p/secret.json, and x/../x comes back to the existing x.json. All three targets
  // exist, so only the check of the id keeps them from being found.
  write_file(data + "/p/wiki/x.json", "{}");
  write_file(data + "/p/project.json", "{}");
  write_file(root_ / "outside/wiki/secret.json", "{}");
  write_file(data + "/p/secret.json", "{}");

  using namespace std::string_view_literals;
  // The sv suffix keeps the zero byte inside the last id. As a plain C string it would end after x
  // and name the record that exists.
  for (const std::string_view id : {"../../../outside/wiki/secret"sv, "../secret"sv, "x/../x"sv,
                                    "."sv, ".."sv, ""sv, "x\0y"sv}) {
    EXPECT_EQ(find_project_holding(file::posix_file_system(), data, "wiki", id).value(),
              std::nullopt)
        << id;
    EXPECT_EQ(find_across_projects(file::posix_file_system(), data, "wiki", id).error(),
              StoreError::not_found())
        << id;
  }
}

// Hidden files and whole subfolders stay, together with what the subfolders hold.
TEST_F(FsTest, PurgeDirRemovesVisibleFilesOnly) {
  const std::string folder = root_ / "tasks";
  write_file(folder + "/a.json", "{}");
  write_file(folder + "/notes.txt", "x");
  write_file(folder + "/.keep", "");
  write_file(folder + "/sub/b.json", "{}");
  write_file(root_ / "outside.json", "keep me");
  // Purging must remove the link itself and leave the file it points to, which lies outside the
  // folder, as it was.
  ASSERT_EQ(::symlink((root_ / "outside.json").c_str(), (folder + "/link.json").c_str()), 0);

  ASSERT_TRUE(purge_dir(file::posix_file_system(), folder).has_value());
  EXPECT_FALSE(exists(folder + "/a.json"));
  EXPECT_FALSE(exists(folder + "/notes.txt"));
  EXPECT_FALSE(exists(folder + "/link.json"));
  EXPECT_TRUE(exists(folder + "/.keep"));
  EXPECT_TRUE(exists(folder + "/sub/b.json"));
  EXPECT_EQ(read_file_or_missing(root_ / "outside.json"), "keep me");
}

// With no folder there is nothing to purge, so that counts as success. A file in the folder's
// place is left to the caller as an error.
TEST_F(FsTest, PurgeDirOfAMissingFolderSucceedsAndOfAFileFails) {
  write_file(root_ / "tasks", "");
  EXPECT_TRUE(purge_dir(file::posix_file_system(), root_ / "missing").has_value());
  EXPECT_EQ(purge_dir(file::posix_file_system(), root_ / "tasks").error().display(),
            root_ / "tasks: Not a directory (os error 20)");
}

TEST_F(FsTest, PathsWithANulByteAreRefused) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte in the string. A system call would stop reading there and act
  // on the path ending in /a.
  const std::string with_nul = root_.path() + "/a\0b"s;
  EXPECT_EQ(file::write_atomic(file::posix_file_system(), with_nul, "x").error().source,
            file::OsError::from_code(EINVAL));
  EXPECT_EQ(read_dir(file::posix_file_system(), with_nul).error(),
            file::OsError::from_code(EINVAL));
  EXPECT_EQ(read_file(file::posix_file_system(), with_nul).error(),
            StoreError::io(with_nul, file::OsError::from_code(EINVAL)));
  // Shows that nothing was created under the shortened name, neither as a record nor as its
  // temporary file.
  EXPECT_FALSE(exists(root_ / "a"));
  EXPECT_FALSE(exists(root_ / "a.tmp"));
}

}  // namespace
}  // namespace tessel::store::fs
