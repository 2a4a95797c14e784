/*
 * Checks which paths pass as markdown files and what reading them gives, using real files in a
 * temporary folder. Reading applies the same path check first, then a size limit, and turns
 * invalid UTF-8 into replacement characters.
 */
#include "tessel/service/markdown_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"

namespace tessel::service::markdown_files {
namespace {

using store::testing::TempFolder;
using store::testing::write_file;

// Returns "passed" or the text `path` is refused with.
std::string refusal(std::string_view path) {
  const auto checked = check(file::posix_file_system(), path);
  return checked ? "passed" : checked.error().display();
}

TEST(MarkdownCheck, RefusesWhatIsNotAFullPathToAMarkdownFile) {
  TempFolder folder;
  write_file(folder / "Notes.MD", "# hi");
  write_file(folder / "long.Markdown", "# hi");
  write_file(folder / "notes.txt", "text");
  std::filesystem::create_directories(folder / "folder.md");
  // A symbolic link is judged by the file it leads to, so this one passes.
  ASSERT_EQ(::symlink((folder / "Notes.MD").c_str(), (folder / "link.md").c_str()), 0);
  // Opening a pipe for reading normally waits for a writer, and none comes here. A check that
  // opened it that way would hang instead of refusing.
  ASSERT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0600), 0);

  EXPECT_EQ(refusal(folder / "Notes.MD"), "passed");
  EXPECT_EQ(refusal(folder / "long.Markdown"), "passed");
  EXPECT_EQ(refusal(folder / "link.md"), "passed");
  EXPECT_EQ(refusal("notes/a.md"), R"(the link is not a full path: "notes/a.md")");
  EXPECT_EQ(refusal(""), R"(the link is not a full path: "")");
  EXPECT_EQ(refusal(folder / "notes.txt"), "not a markdown file: notes.txt");
  // Only the last part of the path has to carry the ending; the ".md" of a folder above it does
  // not count.
  EXPECT_EQ(refusal("/a.md/b"), "not a markdown file: b");
  EXPECT_EQ(refusal(folder / "missing.md"), "file not found: " + (folder / "missing.md"));
  EXPECT_EQ(refusal(folder / "folder.md"), "not a regular file: " + (folder / "folder.md"));
  EXPECT_EQ(refusal(folder / "pipe.md"), "not a regular file: " + (folder / "pipe.md"));
  // A path through a file is neither missing nor readable.
  EXPECT_EQ(refusal(folder / "notes.txt/a.md"),
            "cannot read " + (folder / "notes.txt/a.md") + ": Not a directory (os error 20)");
}

TEST(MarkdownRead, ReadsUpToOneMegabyteAndRefusesMore) {
  TempFolder folder;
  // The limit is inclusive: exactly kMaxBytes bytes are read whole, and one byte more is refused,
  // not cut off.
  const std::string exact(kMaxBytes, 'x');
  write_file(folder / "exact.md", exact);
  write_file(folder / "over.md", exact + "y");

  const auto whole = read(file::posix_file_system(), folder / "exact.md");
  ASSERT_TRUE(whole) << whole.error().display();
  EXPECT_EQ(*whole, exact);

  const auto over = read(file::posix_file_system(), folder / "over.md");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().display(), "the file is larger than 1 MB: over.md");
}

TEST(MarkdownRead, ReplacesInvalidUtf8AndPassesRefusalsOn) {
  TempFolder folder;
  // 0xFF can start nothing and 0xC3 lacks its second byte, so each becomes one U+FFFD and the "("
  // is kept. The cut-off sequence 0xE2 0x82 at the end gives two, one for each byte.
  write_file(folder / "bad.md", "a\xFF\xC3(b\xE2\x82");
  const auto text = read(file::posix_file_system(), folder / "bad.md");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "a\uFFFD\uFFFD(b\uFFFD\uFFFD");

  EXPECT_EQ(read(file::posix_file_system(), "relative.md").error().display(),
            R"(the link is not a full path: "relative.md")");
}

}  // namespace
}  // namespace tessel::service::markdown_files
