// Files from other programs as the shell hands them to the page: which local paths a copied or
// dropped URI list names, each file read only when it is a regular file within the bound (checked
// before reading), and the answer the page reads.
#include "shell/desktop_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::shell {
namespace {

TEST(DesktopFiles, TakesTheLocalPathsOfAUriList) {
  struct Case {
    std::string text;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"file:///home/a/pic.png\r\nfile:///home/a/b%20c.txt\r\n",
       {"/home/a/pic.png", "/home/a/b c.txt"}},
      {"copy\nfile:///tmp/one\nfile:///tmp/two", {"/tmp/one", "/tmp/two"}},
      {"cut\nfile://localhost/tmp/x%C3%A9", {"/tmp/x\xC3\xA9"}},
      {"# a comment\nhttps://example.com/a.png\nfile://elsewhere/tmp/a\nFILE:///tmp/b\n",
       {"/tmp/b"}},
      {"file:///tmp/bad%00name\nfile:///tmp/%zz\nfile:tmp/no-slashes\n", {"/tmp/%zz"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_paths_of_uri_list(c.text), c.paths) << c.text;
  }
}

TEST(DesktopFiles, ReadsARegularFileWithinTheBoundAndRefusesTheRest) {
  test_support::TempFolder folder;
  test_support::write_file(folder / "ten.png", "0123456789");
  test_support::write_file(folder / "eleven.bin", "0123456789A");
  ::mkdir((folder / "album").c_str(), 0700);

  const DesktopFile ten = read_desktop_file(folder / "ten.png", 10);
  EXPECT_FALSE(ten.refused());
  EXPECT_EQ(ten.name, "ten.png");
  EXPECT_EQ(ten.mime_type, "image/png");
  EXPECT_EQ(ten.content, "0123456789");

  struct Case {
    std::string path;
    std::string name;
    std::string refusal;
  };
  const Case refused[] = {
      {folder / "eleven.bin", "eleven.bin", "attachment is too large (max 100 MB)"},
      {folder / "album", "album", "it is a folder"},
      {folder / "album/", "album", "it is a folder"},
      {folder / "gone.txt", "gone.txt", "No such file or directory"},
  };
  for (const Case& c : refused) {
    const DesktopFile file = read_desktop_file(c.path, 10);
    EXPECT_EQ(file.name, c.name) << c.path;
    EXPECT_EQ(file.refusal, c.refusal) << c.path;
    EXPECT_TRUE(file.content.empty()) << c.path;
  }
}

TEST(DesktopFiles, NamesAClipboardPictureByItsKindAndHoldsItToTheBound) {
  const DesktopFile png = clipboard_picture("image/png", "PNG", 3);
  EXPECT_EQ(png.name, "pasted image.png");
  EXPECT_EQ(png.content, "PNG");
  EXPECT_EQ(clipboard_picture("image/jpeg", "J", 3).name, "pasted image.jpg");
  const DesktopFile large = clipboard_picture("image/png", "PNGS", 3);
  EXPECT_EQ(large.refusal, "attachment is too large (max 100 MB)");
  EXPECT_TRUE(large.content.empty());
}

TEST(DesktopFiles, AnswersEachFileWithWhereToFetchItOrWhyItIsRefused) {
  EXPECT_EQ(handed_files_json({}), R"({"files":[]})");
  EXPECT_EQ(handed_files_json({{"a.png", "image/png", 3, "/.answer/x", ""},
                               {"album", "", 0, "", "it is a folder"}}),
            R"({"files":[{"name":"a.png","mimeType":"image/png","size":3,"fetch":"/.answer/x"},)"
            R"({"name":"album","refused":"it is a folder"}]})");
}

}  // namespace
}  // namespace tessel::shell
