// Files from other programs as the shell stores them for the page: which local paths a copied or
// dropped URI list names, each file stored only when it is a regular file within the bound
// (checked before reading), and the answer the page reads.
#include "shell/desktop_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::shell {
namespace {

TEST(DesktopFiles, TakesTheLocalPathsOfAUriList) {
  struct Case {
    std::string text;
    std::vector<std::string> paths;
  };
  // Both CRLF and LF end a line, and the leading copy or cut word, comments, other schemes and
  // other hosts yield no path. The scheme is matched in any case, so FILE: counts, and localhost
  // is accepted as this machine. An escape that decodes to a zero byte drops the whole entry,
  // while %zz, which is no valid escape, stays in the path as written.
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
    // The count has to agree with the list for each text, including the lines that are skipped.
    EXPECT_EQ(count_local_paths(c.text), c.paths.size()) << c.text;
  }
}

// A data folder with the project "p1" and its attachment store.
class StoringTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so folder_ has to stay above store_: the
  // store is opened inside that folder. The fixed clock and sequential ids keep the stored records
  // the same from run to run.
  StoringTest()
      : store_(attachments::FileStore::open(
                   folder_ / "data", std::make_shared<clock::FixedClock>(time::GoTime{1, 0, 0}),
                   std::make_shared<ids::SequentialIds>(), file::posix_file_system())
                   .value()) {
    test_support::write_file(folder_ / "data/p1/project.json", "{}");
  }

  // Stores into the fixture's own project; a test that wants the call to give up sets stop_ first.
  StoredFile store(const DesktopSource& source) {
    return store_desktop_file(*store_, "p1", source, stop_);
  }
  // Fills only the path and leaves the other members empty, as for a file named by a URI rather
  // than a picture held in memory.
  static DesktopSource path(std::string path) { return DesktopSource{std::move(path), {}, {}, {}}; }

  test_support::TempFolder folder_;
  std::shared_ptr<attachments::FileStore> store_;
  std::atomic<bool> stop_ = false;
};

TEST_F(StoringTest, StoresARegularFileWithinTheBoundAndRefusesTheRest) {
  const std::string content(200 * 1024 + 7, 'z');  // more than one read buffer
  test_support::write_file(folder_ / "big notes.txt", content);
  const StoredFile notes = store(path(folder_ / "big notes.txt"));
  ASSERT_TRUE(notes.attachment.has_value()) << notes.refusal;
  EXPECT_EQ(notes.name, "big notes.txt");
  EXPECT_EQ(notes.attachment->filename, "big notes.txt");
  EXPECT_EQ(notes.attachment->size, static_cast<std::int64_t>(content.size()));
  EXPECT_TRUE(notes.attachment->mime_type.starts_with("text/plain"));
  auto stored = store_->get_path(notes.attachment->id, "p1");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(test_support::read_file_or_missing(*stored), content);

  // Over the bound by its size: refused before anything is read (the file is sparse).
  { std::ofstream huge(folder_ / "huge.bin"); }
  ::truncate((folder_ / "huge.bin").c_str(), (std::int64_t{100} << 20) + 1);
  ::mkdir((folder_ / "album").c_str(), 0700);
  ::mkfifo((folder_ / "pipe").c_str(), 0600);
  struct Case {
    std::string path;
    std::string name;
    std::string refusal;
  };
  // The huge file is 104857601 bytes, one more than 100 MB. The folder is given with and without a
  // trailing slash because its name must come out as "album" both times, not empty. The pipe has
  // to be refused by its kind, since a plain open for reading would block until some writer
  // appeared.
  const Case refused[] = {
      {folder_ / "huge.bin", "huge.bin", "attachment is too large (max 100 MB)"},
      {folder_ / "album", "album", "it is a folder; attach the files inside it instead"},
      {folder_ / "album/", "album", "it is a folder; attach the files inside it instead"},
      {folder_ / "pipe", "pipe", "it is not a regular file"},
      {folder_ / "gone.txt", "gone.txt", "No such file or directory"},
  };
  for (const Case& c : refused) {
    const StoredFile file = store(path(c.path));
    EXPECT_EQ(file.name, c.name) << c.path;
    EXPECT_EQ(file.refusal, c.refusal) << c.path;
    EXPECT_FALSE(file.attachment.has_value()) << c.path;
  }
  // Only the notes file was stored, so a refusal leaves no record behind in the project.
  EXPECT_EQ(store_->list_by_project("p1").value().size(), 1u);
}

TEST_F(StoringTest, StoresAClipboardPictureNamedByItsKind) {
  // The three bytes "PNG" are no real picture, so the type checked below has to come from the
  // given kind or the name, not from the content.
  const DesktopSource png = clipboard_picture("image/png", "PNG");
  EXPECT_EQ(png.name, "pasted image.png");
  EXPECT_EQ(clipboard_picture("image/jpeg", "J").name, "pasted image.jpg");
  const StoredFile stored = store(png);
  ASSERT_TRUE(stored.attachment.has_value()) << stored.refusal;
  EXPECT_EQ(stored.attachment->filename, "pasted image.png");
  EXPECT_EQ(stored.attachment->mime_type, "image/png");
  EXPECT_EQ(stored.attachment->size, 3);
}

TEST_F(StoringTest, AStopGivesUpBeforeTheFileIsStored) {
  test_support::write_file(folder_ / "a.txt", "a");
  // The flag is raised before the call, so the result does not depend on timing; neither an
  // attachment nor a record in the project may come of it.
  stop_ = true;
  const StoredFile file = store(path(folder_ / "a.txt"));
  EXPECT_FALSE(file.attachment.has_value());
  EXPECT_TRUE(store_->list_by_project("p1").value().empty());
}

TEST(DesktopFiles, AnswersEachFileWithItsAttachmentOrWhyItIsRefused) {
  EXPECT_EQ(stored_files_json({}), "[]");
  dto::attachments::AttachmentDto attachment;
  attachment.id = "a1";
  attachment.filename = "a.png";
  const std::string json = stored_files_json(
      {{"a.png", attachment, ""},
       {"album", std::nullopt, "it is a folder; attach the files inside it instead"}});
  // Only the start and the end are compared, so the attachment's other fields may change without
  // breaking this test. Each entry carries either "attachment" or "refused" after its name.
  EXPECT_TRUE(json.starts_with(R"([{"name":"a.png","attachment":{"id":"a1",)")) << json;
  EXPECT_TRUE(json.ends_with(
      R"(},{"name":"album","refused":"it is a folder; attach the files inside it instead"}])"))
      << json;
  // A piece holds what was added since it was last taken, and nothing more.
  StoredFilesPiece piece;
  // The quote in the name must be escaped in the JSON. Taking the piece empties it, so a second
  // take gives an empty list instead of repeating the file.
  piece.add({"b\"c", std::nullopt, "gone"});
  EXPECT_EQ(piece.size(), 1u);
  EXPECT_EQ(piece.take(), R"([{"name":"b\"c","refused":"gone"}])");
  EXPECT_EQ(piece.size(), 0u);
  EXPECT_EQ(piece.take(), "[]");
  EXPECT_EQ(files_done_json(2), R"({"count":2})");
  // The "refused" key is written only when a reason is given, as the answer for two files above
  // shows.
  EXPECT_EQ(files_done_json(0, too_many_files(20001)),
            R"({"count":0,"refused":"20001 files at once is more than the 20000 one paste or )"
            R"(drop can attach"})");
}

}  // namespace
}  // namespace tessel::shell
