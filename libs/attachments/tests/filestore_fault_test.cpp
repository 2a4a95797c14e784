// The attachment store against a failing disk and a power cut, through FaultyFileSystem over a
// real temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/listing.hpp"
#include "support/temp_folder.hpp"
#include "tessel/attachments/filestore.hpp"
#include "tessel/clock/system.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"

namespace tessel::attachments {
namespace {

using file::testing::Fault;
using file::testing::FaultyFileSystem;
using file::testing::Step;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::names_in;

// The first id a fresh SequentialIds gives, so the first attachment a test saves has a path known
// in advance.
constexpr std::string_view kId1 = "00000000-0000-4000-8000-000000000001";

// Runs a store over a real temporary folder with a disk that can be told to fail. The member order
// matters: store_ is opened from temp_ and disk_, so both must be constructed before it and
// destroyed after it.
class FileStoreFaultTest : public ::testing::Test {
 protected:
  FileStoreFaultTest()
      : store_(FileStore::open(temp_ / "data", std::make_shared<clock::FixedClock>(time::GoTime{}),
                               std::make_shared<ids::SequentialIds>(), disk_)
                   .value()) {
    make_project();
  }

  // Makes the folder p1 a project, the only place attachments are filed.
  void make_project() const { write_file(temp_ / "data/p1/project.json", "{}"); }
  std::string folder() const { return temp_ / "data/p1/attachments"; }
  // Holds for the first upload of a test, and only when its file name ends in ".txt".
  std::string content_path() const { return folder() + "/" + std::string(kId1) + ".txt"; }

  TempFolder temp_;
  FaultyFileSystem disk_;
  std::shared_ptr<FileStore> store_;
};

// Fails a save at one step after another, from writing the content to syncing the folder once both
// files exist. Wherever it stops, the save must take back what it had already written.
TEST_F(FileStoreFaultTest, AFailedSaveLeavesNeitherFileBehind) {
  struct Row {
    Step step;
    std::string path;
    // The path the error message must begin with.
    std::string named;
  };
  const std::string meta = content_path() + ".meta.json";
  for (const Row& row :
       {Row{Step::kAppend, content_path(), content_path()},
        Row{Step::kSync, content_path(), content_path()}, Row{Step::kCreateFile, meta, meta},
        Row{Step::kAppend, meta, meta}, Row{Step::kSync, meta, meta},
        Row{Step::kSyncFolder, folder(), folder()}}) {
    SCOPED_TRACE(std::string(step_name(row.step)) + " " + row.path);
    // A store of its own for each row, so that every row's upload draws the first id.
    const auto store = FileStore::open(temp_ / "data", std::make_shared<clock::SystemClock>(),
                                       std::make_shared<ids::SequentialIds>(), disk_)
                           .value();
    // ENOSPC is error 28 on Linux, which is where the number in the expected message comes from.
    disk_.inject(Fault{.step = row.step, .code = ENOSPC, .path = row.path});
    const auto saved = store->save("p1", "a.txt", "text/plain", "some content");
    // Cleared at once, so that a fault which was not met cannot strike in a later row.
    disk_.clear_faults();
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().display(), row.named + ": No space left on device (os error 28)");
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{});
    // Gives the next row a project without an attachment folder, as the first one had.
    std::filesystem::remove_all(temp_ / "data/p1/attachments");
  }
}

// Reads list and content back after the cut, so both files and their folder entries must be
// durable by the time save returns.
TEST_F(FileStoreFaultTest, ASavedAttachmentSurvivesAPowerCut) {
  const auto saved = store_->save("p1", "a.txt", "text/plain", "some content");
  ASSERT_TRUE(saved.has_value());
  disk_.power_cut();
  EXPECT_EQ(store_->list_by_project("p1").value(), std::vector<domain::Attachment>{*saved});
  EXPECT_EQ(read_file_or_missing(content_path()), "some content");
}

// A removal must be durable as well: a folder entry that came back with the cut would bring the
// attachment back. "<missing>" is what the helper gives for a file that is not there.
TEST_F(FileStoreFaultTest, ARemovedAttachmentStaysRemovedAfterAPowerCut) {
  ASSERT_TRUE(store_->save("p1", "a.txt", "text/plain", "some content"));
  ASSERT_TRUE(store_->remove(kId1, "p1").has_value());
  disk_.power_cut();
  EXPECT_EQ(store_->list_by_project("p1").value(), std::vector<domain::Attachment>{});
  EXPECT_EQ(read_file_or_missing(content_path()), "<missing>");
}

// Each store of many distinct files looks for the same bytes without reading the metadata of
// every attachment stored before it.
TEST_F(FileStoreFaultTest, StoringManyFilesReadsTheMetadataOfNoneOfTheOthers) {
  // Counts the metadata files read since the calls were last forgotten.
  const auto metadata_reads = [this] {
    return std::ranges::count_if(disk_.calls(), [](const file::testing::Call& call) {
      return call.step == Step::kReadFile && call.path.ends_with(".meta.json");
    });
  };
  // Each content differs, "file 0" to "file 39", so none of these saves is answered with an
  // earlier attachment.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(store_->save("p1", "f.txt", "text/plain", "file " + std::to_string(i)));
  }
  disk_.forget_calls();
  const auto latest = store_->save("p1", "f.txt", "text/plain", "file 40");
  ASSERT_TRUE(latest.has_value());
  EXPECT_EQ(metadata_reads(), 0);
  // The same bytes again: only the metadata that names them is read, to see that it still does.
  disk_.forget_calls();
  // Only the name differs from the save before; the bytes decide, so the same id comes back.
  const auto again = store_->save("p1", "g.txt", "text/plain", "file 40");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->id, latest->id);
  EXPECT_EQ(metadata_reads(), 1);
}

// Breaks the atomic write at two points, filling the temporary file and renaming it over the old
// one, and expects the old file unchanged after both.
TEST_F(FileStoreFaultTest, AReferenceFileThatCannotBeWrittenStaysAsItWas) {
  ASSERT_TRUE(store_->save("p1", "a.txt", "text/plain", "x"));
  ASSERT_TRUE(store_->add_reference(kId1, "task", "t1"));
  const std::string refs = folder() + "/refs.json";
  const std::string before = read_file_or_missing(refs);

  // The new text goes to "refs.json.tmp" first, so this failure comes before refs.json is touched,
  // and the error names the temporary file.
  disk_.inject(Fault{.step = Step::kAppend, .code = ENOSPC, .path = refs + ".tmp"});
  EXPECT_EQ(store_->add_reference(kId1, "wiki", "w1").error().display(),
            refs + ".tmp: No space left on device (os error 28)");
  // Without a path the fault meets whichever rename comes next; the error names the target of the
  // rename.
  disk_.inject(Fault{.step = Step::kRename, .code = EIO});
  EXPECT_EQ(store_->remove_reference(kId1, "task", "t1").error().display(),
            refs + ": Input/output error (os error 5)");
  EXPECT_EQ(read_file_or_missing(refs), before);
  // The count is loaded from the file again: "t1" is still there and "w1" was not added, which
  // makes 1.
  EXPECT_EQ(store_->reference_count(kId1).value(), 1u);
}

TEST_F(FileStoreFaultTest, RemovalReportsAFileThatCannotBeRemoved) {
  ASSERT_TRUE(store_->save("p1", "a.txt", "text/plain", "x"));
  disk_.inject(Fault{.step = Step::kRemoveFile, .code = EACCES, .path = content_path()});
  EXPECT_EQ(store_->remove(kId1, "p1").error().display(),
            content_path() + ": Permission denied (os error 13)");
  // The lookup goes by the metadata, so a removal that fails on the content must leave the
  // metadata in place; the attachment can then be found and removed again.
  EXPECT_TRUE(store_->get_path(kId1, "p1").has_value());

  // An attachment released in an earlier run that cannot be removed at the start stays marked,
  // so the next start tries again.
  ASSERT_TRUE(store_->add_reference(kId1, "task", "t1"));
  // Taking the last reference away leaves an empty list under the id, which is the mark
  // remove_released looks for.
  ASSERT_TRUE(store_->remove_reference(kId1, "task", "t1"));
  const std::string marked = read_file_or_missing(folder() + "/refs.json");
  disk_.inject(
      Fault{.step = Step::kRemoveFile, .code = EIO, .path = content_path() + ".meta.json"});
  const std::vector<AttachmentError> failures = store_->remove_released();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].display(), content_path() + ".meta.json: Input/output error (os error 5)");
  EXPECT_EQ(read_file_or_missing(folder() + "/refs.json"), marked);
  // No fault was cleared in between, so an injected fault strikes once and the second attempt goes
  // through.
  EXPECT_EQ(store_->remove_released(), std::vector<AttachmentError>{});
  // With the attachment gone its mark goes too, and the file stays as an empty object.
  EXPECT_EQ(read_file_or_missing(folder() + "/refs.json"), "{}");
}

TEST_F(FileStoreFaultTest, AFolderThatCannotBeListedIsReported) {
  ASSERT_TRUE(store_->save("p1", "a.txt", "text/plain", "x"));
  disk_.inject(Fault{.step = Step::kListFolder, .code = EIO, .path = folder()});
  EXPECT_EQ(store_->list_by_project("p1").error().display(),
            folder() + ": Input/output error (os error 5)");
  // reference_count is given no project, so it has to search the data root for the attachment; a
  // root that cannot be listed has a message of its own.
  disk_.inject(Fault{.step = Step::kListFolder, .code = EIO, .path = temp_ / "data"});
  EXPECT_EQ(store_->reference_count(kId1).error().display(),
            "attachments: read root: Input/output error (os error 5)");
  // A metadata file the disk fails to read makes the whole list fail, unlike one that reads well
  // but holds broken JSON, which is left out.
  disk_.inject(Fault{.step = Step::kReadFile, .code = EIO, .path = content_path() + ".meta.json"});
  EXPECT_EQ(store_->list_by_project("p1").error().display(),
            content_path() + ".meta.json: Input/output error (os error 5)");
}

}  // namespace
}  // namespace tessel::attachments
