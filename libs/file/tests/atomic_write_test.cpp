// The atomic write on a real temporary folder: what it leaves at the target and beside it, that it
// never writes through a planted link, and which path its failures name.
#include "tessel/file/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::file {
namespace {

using test_support::exists;
using test_support::mode_of;
using test_support::read_file_or_missing;
using test_support::TempFolder;
using test_support::write_file;

class AtomicWriteTest : public ::testing::Test {
 protected:
  TempFolder root_;
};

TEST_F(AtomicWriteTest, ReplacesTheTargetWithMode0600) {
  const std::string target = root_ / "abc.json";
  write_file(target, "old content that is longer");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);

  ASSERT_TRUE(write_atomic(posix_file_system(), target, "{\n  \"id\": \"abc\"\n}").has_value());
  EXPECT_EQ(read_file_or_missing(target), "{\n  \"id\": \"abc\"\n}");
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_FALSE(exists(target + ".tmp"));
}

TEST_F(AtomicWriteTest, ReplacesALeftoverTemporaryFile) {
  const std::string target = root_ / "abc.json";
  write_file(target + ".tmp", "a much longer leftover from an interrupted write");
  ASSERT_EQ(::chmod((target + ".tmp").c_str(), 0644), 0);

  ASSERT_TRUE(write_atomic(posix_file_system(), target, "new").has_value());
  EXPECT_EQ(read_file_or_missing(target), "new");
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_FALSE(exists(target + ".tmp"));
}

TEST_F(AtomicWriteTest, NeverWritesThroughALeftoverLink) {
  // A leftover temporary file that is a link, planted in the data folder, must neither let the
  // write reach the file it points to nor end up as the record.
  struct Plant {
    const char* kind;
    int (*link)(const char* existing, const char* made);
  };
  for (const Plant plant : {Plant{"symbolic", &::symlink}, Plant{"hard", &::link}}) {
    const TempFolder outside;
    const std::string victim = outside / "victim";
    write_file(victim, "must stay as it is");
    const std::string target = root_ / "abc.json";
    ASSERT_EQ(plant.link(victim.c_str(), (target + ".tmp").c_str()), 0) << plant.kind;

    ASSERT_TRUE(write_atomic(posix_file_system(), target, "new").has_value()) << plant.kind;
    EXPECT_EQ(read_file_or_missing(victim), "must stay as it is") << plant.kind;
    EXPECT_EQ(read_file_or_missing(target), "new") << plant.kind;
    struct stat status {};
    ASSERT_EQ(::lstat(target.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << plant.kind;
    EXPECT_EQ(status.st_nlink, 1u) << plant.kind;
    EXPECT_FALSE(exists(target + ".tmp")) << plant.kind;
    ::unlink(target.c_str());
  }
}

TEST_F(AtomicWriteTest, WritesTheTemporaryFileBeforeTheRename) {
  // A non-empty folder in the target's place makes the rename fail after the temporary file is
  // complete, which shows what the write leaves behind.
  const std::string target = root_ / "abc.json";
  write_file(target + "/inside", "x");
  write_file(target + ".tmp", "leftover");
  ASSERT_EQ(::chmod((target + ".tmp").c_str(), 0666), 0);

  const auto written = write_atomic(posix_file_system(), target, "complete");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().path, target);
  EXPECT_EQ(written.error().source, OsError::from_code(EISDIR));
  EXPECT_EQ(read_file_or_missing(target + ".tmp"), "complete");
  EXPECT_EQ(mode_of(target + ".tmp"), 0600u);
}

TEST_F(AtomicWriteTest, IntoAMissingFolderNamesTheTemporaryFile) {
  const std::string target = root_ / "missing/abc.json";
  const auto written = write_atomic(posix_file_system(), target, "x");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), (FileError{target + ".tmp", OsError::from_code(ENOENT)}));
  EXPECT_FALSE(exists(root_ / "missing"));
}

}  // namespace
}  // namespace tessel::file
