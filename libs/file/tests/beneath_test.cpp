// The file system confined to a data folder, on a real temporary folder: a folder link planted
// inside that leads out of it is never followed, for reading or for writing, so nothing outside
// is read, written, listed or removed through it; a link that stays inside still works, and paths
// outside the folder are not confined.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tessel/file/file_system.hpp"
#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::file {
namespace {

using test_support::exists;
using test_support::read_file_or_missing;
using test_support::TempFolder;
using test_support::write_file;

class BeneathTest : public ::testing::Test {
 protected:
  BeneathTest() {
    write_file(outside_ / "folder/victim.json", "outside");
    write_file(outside_ / "file.json", "outside file");
    write_file(data_ / "p1/project.json", "{}");
    write_file(data_ / "p2/wiki/real.json", "inside");
    // A folder link out of the data folder where a kind folder is looked for, a file link out of
    // it where a record is, and a folder link that stays inside.
    EXPECT_EQ(::symlink((outside_ / "folder").c_str(), (data_ / "p1/wiki").c_str()), 0);
    EXPECT_EQ(::symlink((outside_ / "file.json").c_str(), (data_ / "p1/linked.json").c_str()), 0);
    EXPECT_EQ(::symlink("../p2/wiki", (data_ / "p1/inside").c_str()), 0);
  }

  TempFolder outside_;
  TempFolder data_;
  std::unique_ptr<FileSystem> file_system_ = posix_file_system_beneath(data_.path());
};

TEST_F(BeneathTest, NoCallReachesOutsideThroughALink) {
  FileSystem& disk = *file_system_;
  const std::string through = data_ / "p1/wiki";
  const OsError refused = OsError::from_code(EXDEV);
  const struct {
    const char* call;
    std::function<std::expected<void, OsError>()> run;
  } calls[] = {
      {"remove_file", [&] { return disk.remove_file(through + "/victim.json"); }},
      {"create_file",
       [&]() -> std::expected<void, OsError> {
         auto file = disk.create_file(through + "/new.json", Existing::kFail, 0600);
         if (!file) return std::unexpected(file.error());
         return {};
       }},
      {"create_file over",
       [&]() -> std::expected<void, OsError> {
         auto file = disk.create_file(through + "/victim.json", Existing::kTruncate, 0600);
         if (!file) return std::unexpected(file.error());
         return {};
       }},
      {"read_file",
       [&]() -> std::expected<void, OsError> {
         auto content = disk.read_file(through + "/victim.json", 1024);
         if (!content) return std::unexpected(content.error());
         return {};
       }},
      {"read_file of a file link",
       [&]() -> std::expected<void, OsError> {
         auto content = disk.read_file(data_ / "p1/linked.json", 1024);
         if (!content) return std::unexpected(content.error());
         return {};
       }},
      {"rename out", [&] { return disk.rename(data_ / "p1/project.json", through + "/p.json"); }},
      {"rename in", [&] { return disk.rename(through + "/victim.json", data_ / "p1/v.json"); }},
      {"make_folder", [&] { return disk.make_folder(through + "/made", 0700); }},
      {"remove_folder", [&] { return disk.remove_folder(through + "/../folder"); }},
      {"sync_folder", [&] { return disk.sync_folder(through); }},
      {"list_folder",
       [&]() -> std::expected<void, OsError> {
         auto entries = disk.list_folder(through);
         if (!entries) return std::unexpected(entries.error());
         return {};
       }},
      {"status",
       [&]() -> std::expected<void, OsError> {
         auto status = disk.status(through + "/victim.json", Links::kDoNotFollow);
         if (!status) return std::unexpected(status.error());
         return {};
       }},
      {"status followed",
       [&]() -> std::expected<void, OsError> {
         auto status = disk.status(through, Links::kFollow);
         if (!status) return std::unexpected(status.error());
         return {};
       }},
      {"read_link",
       [&]() -> std::expected<void, OsError> {
         auto text = disk.read_link(through + "/victim.json");
         if (!text) return std::unexpected(text.error());
         return {};
       }},
      {"dot-dot", [&] { return disk.remove_file(data_ / "p1/../../x/victim.json"); }},
  };
  for (const auto& one : calls) {
    EXPECT_EQ(one.run(), std::unexpected(refused)) << one.call;
  }
  EXPECT_EQ(read_file_or_missing(outside_ / "folder/victim.json"), "outside");
  EXPECT_EQ(read_file_or_missing(outside_ / "file.json"), "outside file");
  EXPECT_FALSE(exists(outside_ / "folder/new.json"));
  EXPECT_FALSE(exists(outside_ / "folder/made"));
  EXPECT_FALSE(exists(outside_ / "folder/p.json"));
  EXPECT_EQ(read_file_or_missing(data_ / "p1/project.json"), "{}");
}

TEST_F(BeneathTest, ALinkThatStaysInsideAndPathsOutsideWorkAsBefore) {
  FileSystem& disk = *file_system_;
  EXPECT_EQ(disk.read_file(data_ / "p1/inside/real.json", 1024), "inside");
  ASSERT_TRUE(
      disk.rename(data_ / "p1/inside/real.json", data_ / "p1/inside/moved.json").has_value());
  EXPECT_EQ(read_file_or_missing(data_ / "p2/wiki/moved.json"), "inside");
  EXPECT_EQ(disk.status(data_ / "p1/linked.json", Links::kDoNotFollow)->type,
            FileType::kSymbolicLink);
  ASSERT_TRUE(disk.remove_file(data_ / "p1/wiki").has_value());
  EXPECT_EQ(read_file_or_missing(outside_ / "folder/victim.json"), "outside");

  // The data folder itself, and what lies outside it, are reached as the system reaches them.
  EXPECT_EQ(disk.status(data_.path(), Links::kFollow)->type, FileType::kFolder);
  EXPECT_EQ(disk.read_file(outside_ / "folder/victim.json", 1024), "outside");
}

// A link that goes up through ".." while renames run elsewhere: the kernel may find a rename
// racing the lookup and ask for the open to be tried again, which the reader does, so no read
// fails for it.
TEST_F(BeneathTest, ALinkThroughTheParentIsReadWhileRenamesRunBeside) {
  write_file(data_ / "p3/sources/page.json", "linked");
  write_file(data_ / "p3/elsewhere/a.json", "{}");
  std::filesystem::create_directories(data_ / "p3/wiki");
  ASSERT_EQ(::symlink("../sources/page.json", (data_ / "p3/wiki/linked.json").c_str()), 0);
  std::atomic<bool> done = false;
  std::jthread renamer([&] {
    const std::string a = data_ / "p3/elsewhere/a.json";
    const std::string b = data_ / "p3/elsewhere/b.json";
    while (!done) {
      (void)::rename(a.c_str(), b.c_str());
      (void)::rename(b.c_str(), a.c_str());
    }
  });
  int failed = 0;
  std::string first_failure;
  for (int read = 0; read < 20'000; ++read) {
    const auto text = file_system_->read_file(data_ / "p3/wiki/linked.json", 1024);
    if (!text || *text != "linked") {
      if (failed++ == 0) first_failure = text ? *text : text.error().display();
    }
  }
  done = true;
  EXPECT_EQ(failed, 0) << first_failure;
}

}  // namespace
}  // namespace tessel::file
