/*
 * Exercises the attachment store on a real temporary folder and checks both what its calls return
 * and which files they leave. Each test gets a fresh store with two projects, a clock it can set
 * and ids counted up from one, so paths, times and whole records can be predicted. Content is
 * saved whole or in pieces, then looked up, listed, referenced or removed through the same store,
 * while files planted or deleted directly stand for damage and outside changes. Listings include
 * hidden names, so an expected count also shows that no temporary file stayed behind.
 */
#include "tessel/attachments/filestore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/listing.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/quote.hpp"

namespace tessel::attachments {
namespace {

using domain::Attachment;
using store::testing::exists;
using store::testing::make_folder;
using store::testing::mode_of;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::names_in;

// Ids come in the order of the saves that store something, starting here in each test.
constexpr std::string_view kId1 = "00000000-0000-4000-8000-000000000001";
constexpr std::string_view kId2 = "00000000-0000-4000-8000-000000000002";
constexpr std::string_view kId3 = "00000000-0000-4000-8000-000000000003";
// The seconds are 07:08:09 UTC; the offset of 7200 seconds makes that 09:08:09, and the
// nanoseconds add the half second.
const time::GoTime kTime{1714979289, 500000000, 7200};  // 2024-05-06T09:08:09.5+02:00

// Keeps the clock beside the store that shares it, so a test can change the time of later saves.
// The members are initialised in the order they are declared, and opening store_ needs both
// others.
class FileStoreTest : public ::testing::Test {
 protected:
  FileStoreTest()
      : clock_(std::make_shared<clock::FixedClock>(kTime)),
        store_(FileStore::open(temp_ / "data", clock_, std::make_shared<ids::SequentialIds>(),
                               file::posix_file_system())
                   .value()) {
    // The project.json is what makes a folder a project; without it a save is answered with "not
    // found".
    for (std::string_view project : {"p1", "p2"}) {
      write_file(temp_ / ("data/" + std::string(project) + "/project.json"), "{}");
    }
  }

  std::string folder(std::string_view project) const {
    return temp_ / ("data/" + std::string(project) + "/attachments");
  }
  // Uses EXPECT because ASSERT cannot return from a function that gives a value. After a failure
  // it returns an empty attachment, so the test goes on without reading a missing value.
  Attachment save(std::string_view project, std::string_view name, std::string_view content) {
    auto saved = store_->save(project, name, "application/octet-stream", content);
    EXPECT_TRUE(saved.has_value()) << saved.error().display();
    return saved.value_or(Attachment{});
  }

  TempFolder temp_;
  std::shared_ptr<clock::FixedClock> clock_;
  std::shared_ptr<FileStore> store_;
};

TEST_F(FileStoreTest, OpenCreatesTheRootOrSaysWhyNot) {
  EXPECT_EQ(mode_of(temp_ / "data"), 0700u);
  // A regular file where a parent folder is needed makes creating the root fail with error 20, not
  // a directory.
  write_file(temp_ / "blocker", "x");
  const auto opened =
      FileStore::open(temp_ / "blocker/data", clock_, std::make_shared<ids::SequentialIds>(),
                      file::posix_file_system());
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().display(), "attachments: create root \"" + (temp_ / "blocker/data") +
                                          "\": Not a directory (os error 20)");
}

// The name is kept as uploaded in the record, while the file on disk takes the lower-cased ".pdf".
// The size is the 8 bytes of "%PDF-1.7".
TEST_F(FileStoreTest, SavesContentAndMetadataFiles) {
  const auto saved = store_->save("p1", "Scan.PDF", "application/pdf", "%PDF-1.7");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved,
            (Attachment{
                .id = std::string(kId1),
                .project_id = "p1",
                .filename = "Scan.PDF",
                .mime_type = "application/pdf",
                .size = 8,
                .sha256 = "86edbaa24831badfa0a8b04bb410141e2ee4182b6d0014493fe262a7a331c20b",
                .created_at = kTime,
            }));
  const std::string content = folder("p1") + "/" + std::string(kId1) + ".pdf";
  EXPECT_EQ(
      names_in(folder("p1")),
      (std::vector<std::string>{std::string(kId1) + ".pdf", std::string(kId1) + ".pdf.meta.json"}));
  EXPECT_EQ(read_file_or_missing(content), "%PDF-1.7");
  // Compared as exact text, so the order of the keys, the two-space indent and the missing final
  // newline are part of the format.
  EXPECT_EQ(read_file_or_missing(content + ".meta.json"), R"({
  "id": "00000000-0000-4000-8000-000000000001",
  "projectId": "p1",
  "filename": "Scan.PDF",
  "mimeType": "application/pdf",
  "size": 8,
  "sha256": "86edbaa24831badfa0a8b04bb410141e2ee4182b6d0014493fe262a7a331c20b",
  "createdAt": "2024-05-06T09:08:09.5+02:00"
})");
  // Files and folder are open to their owner alone.
  EXPECT_EQ(mode_of(content), 0600u);
  EXPECT_EQ(mode_of(content + ".meta.json"), 0600u);
  EXPECT_EQ(mode_of(folder("p1")), 0700u);
}

// Equal bytes are matched within one project only: p1 gives its attachment again, while p2 stores
// a copy of its own.
TEST_F(FileStoreTest, TheSameBytesInOneProjectGiveTheFirstAttachment) {
  const Attachment first = save("p1", "a.txt", "same bytes");
  // A record made now would carry another time, so the equality below shows that the first record
  // was returned, with its name and type and not those of the second upload.
  clock_->set(time::GoTime{1800000000, 0, 0});
  const auto again = store_->save("p1", "b.PNG", "image/png", "same bytes");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, first);
  // One content file and one metadata file.
  EXPECT_EQ(names_in(folder("p1")).size(), 2u);

  const Attachment other = save("p2", "a.txt", "same bytes");
  // The second id and not the third, so the repeated upload in p1 used none up.
  EXPECT_EQ(other.id, kId2);
  EXPECT_EQ(other.project_id, "p2");
  EXPECT_EQ(other.sha256, first.sha256);
  EXPECT_EQ(names_in(folder("p2")).size(), 2u);
}

// The index a save looks the same bytes up in follows what the folder holds: an attachment removed
// through the store or behind its back is not given again, and a folder replaced by another is
// read again.
TEST_F(FileStoreTest, TheSameBytesAreLookedUpInWhatTheFolderHoldsNow) {
  const Attachment first = save("p1", "a.txt", "a");
  ASSERT_TRUE(store_->remove(first.id, "p1").has_value());
  // The same bytes need a new attachment now; giving the removed one would hand out an id without
  // files.
  const Attachment second = save("p1", "a.txt", "a");
  EXPECT_NE(second.id, first.id);

  // Deleted without the store knowing, so what it remembers about these bytes is out of date and
  // must be checked against the folder.
  std::filesystem::remove(folder("p1") + "/" + second.id + ".txt.meta.json");
  std::filesystem::remove(folder("p1") + "/" + second.id + ".txt");
  const Attachment third = save("p1", "a.txt", "a");
  EXPECT_NE(third.id, second.id);
  EXPECT_EQ(names_in(folder("p1")).size(), 2u);

  // Another store files "b" in a folder of its own, which then takes the place of p1's.
  write_file(temp_ / "other/p1/project.json", "{}");
  const auto other =
      FileStore::open(temp_ / "other", clock_, std::make_shared<ids::SequentialIds>(),
                      file::posix_file_system())
          .value();
  const auto theirs = other->save("p1", "b.txt", "text/plain", "b");
  ASSERT_TRUE(theirs.has_value());
  // The path of p1's folder stays the same while the folder behind it changes, so the store cannot
  // go by the path to tell whether its index still holds.
  std::filesystem::rename(folder("p1"), temp_ / "data/p1/old");
  std::filesystem::rename(temp_ / "other/p1/attachments", folder("p1"));
  // The store never saved "b" itself; it can only find the attachment by reading the new folder.
  // Whole records are compared because the ids of both stores start from the same number.
  EXPECT_EQ(save("p1", "b.txt", "b"), *theirs);
  EXPECT_EQ(names_in(folder("p1")).size(), 2u);
}

// Pieces as a reader hands them: each in turn, then the end (an empty piece).
FileStore::ReadPiece pieces_of(std::vector<std::string> pieces) {
  // Position and pieces are shared, so copies of the reader go on from one place, and the views it
  // returns stay valid as long as a copy lives.
  auto next = std::make_shared<std::size_t>(0);
  auto held = std::make_shared<std::vector<std::string>>(std::move(pieces));
  return [next, held]() -> std::expected<std::string_view, file::OsError> {
    // Once the pieces are used up, each further call gives the end again. A piece that is itself
    // empty would be taken for the end too early.
    if (*next == held->size()) return std::string_view();
    return std::string_view((*held)[(*next)++]);
  };
}

// Splits the 8 bytes as 4, 2 and 2 and expects the size, digest and files of the whole upload
// above.
TEST_F(FileStoreTest, StreamedContentIsStoredAsTheWholeWouldBe) {
  const auto streamed =
      store_->save_streamed("p1", "Scan.PDF", "application/pdf", pieces_of({"%PDF", "-1", ".7"}));
  ASSERT_TRUE(streamed.has_value()) << streamed.error().display();
  EXPECT_EQ(streamed->size, 8);
  EXPECT_EQ(streamed->sha256, "86edbaa24831badfa0a8b04bb410141e2ee4182b6d0014493fe262a7a331c20b");
  const std::string content = folder("p1") + "/" + streamed->id + ".pdf";
  EXPECT_EQ(read_file_or_missing(content), "%PDF-1.7");
  EXPECT_EQ(mode_of(content), 0600u);
  // Only the content and its metadata are left: the arriving file became the content.
  EXPECT_EQ(names_in(folder("p1")),
            (std::vector<std::string>{streamed->id + ".pdf", streamed->id + ".pdf.meta.json"}));

  // The same bytes again, whole or streamed, give the first attachment and leave nothing behind.
  EXPECT_EQ(save("p1", "again.pdf", "%PDF-1.7"), *streamed);
  // Name and type differ and there is no extension, yet the digest, known only once the last piece
  // has been read, leads to the first attachment.
  const auto again = store_->save_streamed("p1", "x", "", pieces_of({"%PDF-1.7"}));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *streamed);
  EXPECT_EQ(names_in(folder("p1")).size(), 2u);
}

// Covers content that never ends and a reader that fails halfway. Both are reported under the name
// of the upload, and neither may leave its hidden file.
TEST_F(FileStoreTest, StreamedContentOverTheBoundOrUnreadableLeavesNothing) {
  const std::string mebibyte(std::size_t{1} << 20, 'x');
  // The reader gives no end, so the test finishes only because the save stops at its own bound.
  const auto large = store_->save_streamed(
      "p1", "big.bin", "", [&mebibyte]() -> std::expected<std::string_view, file::OsError> {
        return std::string_view(mebibyte);  // never ends
      });
  ASSERT_FALSE(large.has_value());
  const auto* too_large = large.error().get_if<AttachmentError::Io>();
  ASSERT_NE(too_large, nullptr) << large.error().display();
  EXPECT_TRUE(too_large->source.is_too_large());
  EXPECT_EQ(too_large->path, "big.bin");

  bool first = true;
  const auto failed = store_->save_streamed(
      "p1", "half.bin", "", [&first]() -> std::expected<std::string_view, file::OsError> {
        // The exchange gives true once and false from then on: the first call returns "half", the
        // second fails.
        if (std::exchange(first, false)) return std::string_view("half");
        return std::unexpected(file::OsError::from_code(EIO));
      });
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().display().starts_with("half.bin: ")) << failed.error().display();
  // Checked after both failures, so it covers the oversized upload as well.
  EXPECT_TRUE(names_in(folder("p1")).empty());

  // Neither a project that does not exist nor an id that leads out of its folder is accepted for
  // streaming.
  EXPECT_FALSE(store_->save_streamed("nowhere", "a", "", pieces_of({"a"})).has_value());
  EXPECT_FALSE(store_->save_streamed("../p1", "a", "", pieces_of({"a"})).has_value());
}

// A content still arriving when the app was ended stays behind in a hidden file; the next start
// removes it from every project, and nothing else that is there.
TEST_F(FileStoreTest, TheStartRemovesContentsLeftArrivingByAnEarlierRun) {
  const Attachment kept = save("p1", "kept.txt", "kept");
  write_file(folder("p1") + "/.00000000-0000-4000-8000-00000000000a.arriving", "half");
  write_file(folder("p2") + "/.x.arriving", "");
  // Has the name of an arriving content but is a folder, and only files are removed.
  make_folder(folder("p2") + "/.folder.arriving");
  // Each misses the pattern in one way: no id between the two parts, no leading ".", and the
  // suffix not at the end.
  for (const char* other : {"/.arriving", "/visible.arriving", "/.x.arriving.txt"}) {
    write_file(folder("p2") + other, "a person's");
  }
  write_file(temp_ / "data/p3/project.json", "{}");  // no attachment folder at all

  // The project without an attachment folder is no failure either.
  EXPECT_EQ(store_->remove_released(), std::vector<AttachmentError>{});
  // Takes the names by value to sort a copy, so the comparison does not depend on the order of the
  // listing.
  const auto sorted = [](std::vector<std::string> names) {
    std::ranges::sort(names);
    return names;
  };
  EXPECT_EQ(sorted(names_in(folder("p1"))),
            (std::vector<std::string>{kept.id + ".txt", kept.id + ".txt.meta.json"}));
  EXPECT_EQ(sorted(names_in(folder("p2"))),
            (std::vector<std::string>{".arriving", ".folder.arriving", ".x.arriving.txt",
                                      "visible.arriving"}));
  EXPECT_EQ(store_->list_by_project("p1").value(), std::vector<Attachment>{kept});
}

// Six uploads race to store the same content. Looking the bytes up and storing them must be one
// step, or two threads could both find nothing and store two attachments.
TEST_F(FileStoreTest, ConcurrentUploadsOfTheSameBytesStoreOneAttachment) {
  std::vector<std::thread> threads;
  // Sized in advance, so each thread writes an element of its own and the vector never moves its
  // storage.
  std::vector<std::string> ids(6);
  for (std::size_t thread = 0; thread < ids.size(); ++thread) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, thread] { ids[thread] = save("p1", "x.bin", "shared content").id; });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ids.front()), 6);
  EXPECT_EQ(names_in(folder("p1")).size(), 2u);
}

TEST_F(FileStoreTest, TheContentFileCarriesTheLowerCasedExtension) {
  struct Case {
    std::string_view filename;
    std::string_view extension;
  };
  int index = 0;
  // Only the last "." of the last path element counts: "photo.final.JPG" gives ".jpg" and
  // "dir.d/file" gives nothing, while "notes." keeps its lone ".". Lower-casing reaches beyond
  // ASCII, as "ÄÖ" shows.
  for (const Case& c : {Case{"Report.PDF", ".pdf"}, Case{"photo.final.JPG", ".jpg"},
                        Case{"notes.", "."}, Case{"README", ""}, Case{"archive.tar.GZ", ".gz"},
                        Case{"dir.d/file", ""}, Case{"ÉTÉ.ÄÖ", ".äö"}}) {
    // The running number makes each content different; equal bytes would give the first case's
    // attachment with its extension.
    const Attachment saved = save("p1", c.filename, "content " + std::to_string(index++));
    EXPECT_EQ(saved.filename, c.filename);
    const std::string path = store_->get_path(saved.id, "p1").value();
    EXPECT_EQ(path, folder("p1") + "/" + saved.id + std::string(c.extension)) << c.filename;
    EXPECT_TRUE(exists(path));
    EXPECT_TRUE(exists(path + ".meta.json"));
  }
}

// Empty content has a digest like other content, the known SHA-256 of no bytes, and its data URL
// ends right after the comma.
TEST_F(FileStoreTest, ZeroBytesAreAnAttachmentToo) {
  const Attachment empty = save("p1", "empty.txt", "");
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(empty.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(store_->get_data_url(empty.id, "p1").value(), "data:application/octet-stream;base64,");
}

TEST_F(FileStoreTest, AFailedMetadataWriteTakesTheContentFileBack) {
  const std::string meta = folder("p1") + "/" + std::string(kId1) + ".pdf.meta.json";
  // A folder where the metadata file should go makes creating that file fail after the content has
  // been written. The path can be planted because the first id is known.
  make_folder(meta);
  const auto saved = store_->save("p1", "a.pdf", "application/pdf", "bytes");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().display(), meta + ": File exists (os error 17)");
  // The one name left is the planted folder; the content file has been taken back.
  EXPECT_EQ(names_in(folder("p1")), std::vector<std::string>{std::string(kId1) + ".pdf.meta.json"});
}

// A project id becomes part of a path, so an empty one, one with a "/" and one starting with "."
// are refused. Only the save calls the id invalid; a lookup finds nothing and a list is empty.
TEST_F(FileStoreTest, AProjectIdMustBeOnePathElement) {
  for (std::string_view project : {"", ".", "..", "../outside", "a/b", ".hidden"}) {
    const auto saved = store_->save(project, "a.txt", "text/plain", "x");
    ASSERT_FALSE(saved.has_value()) << project;
    EXPECT_EQ(saved.error().display(), "invalid id " + gocompat::quote(project));
    EXPECT_EQ(store_->get_path("x", project).error().display(), "attachment \"x\" not found");
    EXPECT_TRUE(store_->list_by_project(project).value().empty());
  }
  EXPECT_EQ(names_in(temp_ / "data"), (std::vector<std::string>{"p1", "p2"}));
  // Where "../outside" would have led from the data folder.
  EXPECT_FALSE(exists(temp_ / "outside"));
}

// Attachments are filed only in a project's folder: anywhere else no listing, backup or purge
// would ever see them.
TEST_F(FileStoreTest, AnUploadGoesOnlyIntoAProjectThatExists) {
  make_folder(temp_ / "data/_backup");
  make_folder(temp_ / "data/tasks");
  write_file(temp_ / "data/settings.json", "{}");
  // Two folders without a project.json, a plain file and a name that does not exist get the same
  // answer.
  for (std::string_view project : {"_backup", "tasks", "settings.json", "p3"}) {
    const auto saved = store_->save(project, "a.txt", "text/plain", "x");
    ASSERT_FALSE(saved.has_value()) << project;
    EXPECT_EQ(saved.error().display(), "not found");
  }
  // The refused saves did not create p3 either.
  EXPECT_EQ(names_in(temp_ / "data"),
            (std::vector<std::string>{"_backup", "p1", "p2", "settings.json", "tasks"}));
  EXPECT_EQ(names_in(temp_ / "data/_backup"), std::vector<std::string>{});
  EXPECT_EQ(names_in(temp_ / "data/tasks"), std::vector<std::string>{});
}

TEST_F(FileStoreTest, ReadsContentAsADataUrlAndTellsTheNotFoundCases) {
  const auto saved = store_->save("p1", "a.txt", "text/plain", "hello");
  // The 5 bytes of "hello" become 8 base64 characters, the last of them padding.
  EXPECT_EQ(store_->get_data_url(saved->id, "p1").value(), "data:text/plain;base64,aGVsbG8=");

  // p2 has no attachment folder yet, and the message leaves the project out; p1 has one, and the
  // message below names it.
  EXPECT_EQ(store_->get_data_url(saved->id, "p2").error().display(),
            "attachment \"" + saved->id + "\" not found");
  EXPECT_EQ(store_->get_path("nope", "p1").error().display(),
            "attachment \"nope\" not found in project \"p1\"");
  std::filesystem::remove(folder("p1") + "/" + saved->id + ".txt");
  // The metadata still names the attachment, so a missing content file is reported as a read error
  // on its path and not as an unknown id.
  EXPECT_EQ(store_->get_data_url(saved->id, "p1").error().display(),
            folder("p1") + "/" + saved->id + ".txt: No such file or directory (os error 2)");
}

TEST_F(FileStoreTest, FindsAnAttachmentByItsExactIdOnly) {
  const Attachment saved = save("p1", "a.txt", "hello");
  // Another stored attachment whose id begins with the first one's.
  write_file(folder("p1") + "/" + saved.id + ".extra.meta.json",
             R"({"id": "longer", "filename": "b.txt"})");
  // Beginnings of the stored id, the empty id among them, and a lone "." must not match, or a
  // short id would reach some other attachment.
  for (std::string_view id : {std::string_view(saved.id).substr(0, 8), std::string_view(""),
                              std::string_view("."), std::string_view("00000000")}) {
    EXPECT_EQ(store_->get_path(id, "p1").error().display(),
              "attachment " + gocompat::quote(id) + " not found in project \"p1\"")
        << id;
    // Removing an unknown id succeeds and changes nothing, which the count at the end confirms.
    ASSERT_TRUE(store_->remove(id, "p1").has_value());
  }
  // The planted file name fits two ids: the stored one with the extension ".extra" and the longer
  // one without an extension. The id recorded inside is "longer", so it counts for neither of
  // them.
  EXPECT_EQ(store_->get_path(saved.id + ".extra", "p1").error().display(),
            "attachment \"" + saved.id + ".extra\" not found in project \"p1\"");
  EXPECT_EQ(store_->get_path(saved.id, "p1").value(), folder("p1") + "/" + saved.id + ".txt");
  // Content, metadata and the planted file.
  EXPECT_EQ(names_in(folder("p1")).size(), 3u);
}

// One broken file must not hide the other attachments, so the list leaves it out, while a lookup
// of that very id reports the file and the place of the error.
TEST_F(FileStoreTest, ADamagedMetadataFileIsLeftOutButNamedWhenLookedUp) {
  const Attachment good = save("p1", "a.txt", "hello");
  const std::string broken = folder("p1") + "/broken.txt.meta.json";
  write_file(broken, "{");
  make_folder(folder("p1") + "/dir.meta.json");

  EXPECT_EQ(store_->list_by_project("p1").value(), std::vector<Attachment>{good});
  EXPECT_EQ(store_->get_path("broken", "p1").error().display(),
            broken + ": invalid JSON at byte 1: expected a string key");
  // The search for equal bytes gets past the damaged entries as well.
  EXPECT_EQ(save("p1", "again.txt", "hello").id, good.id);
}

// An entry named like metadata that is not a regular file (here a pipe, named to come first) is no
// metadata file: it is passed over, so the same bytes uploaded again still find their attachment.
TEST_F(FileStoreTest, AnEntryThatIsNotAFileDoesNotStopTheSearchForTheSameBytes) {
  const Attachment stored = save("p1", "a.txt", "hello");
  // The "." sorts before "0", so this name comes ahead of the stored attachment's. Opening a pipe
  // that has no writer blocks a plain read, so trying it could hang the upload.
  ASSERT_EQ(::mkfifo((folder("p1") + "/0.meta.json").c_str(), 0600), 0);

  EXPECT_EQ(save("p1", "again.txt", "hello").id, stored.id);
}

// What only a planted or broken entry can be: a pipe, a folder, or a link that leads out of the
// data folder (which the app's file system refuses to follow), each named like metadata.
TEST_F(FileStoreTest, AnEntryThatIsNotARegularFileIsPassedOverByTheList) {
  TempFolder outside;
  write_file(outside / "elsewhere.meta.json", R"({"id": "elsewhere", "filename": "x"})");
  // Held in a variable declared before the store, so that the file system outlives the store
  // opened on it.
  const std::unique_ptr<file::FileSystem> data_files =
      file::posix_file_system_beneath(temp_ / "data");
  const auto confined =
      FileStore::open(temp_ / "data", clock_, std::make_shared<ids::SequentialIds>(), *data_files)
          .value();
  // Saved through the fixture's store and listed through the confined one, as both work on the
  // same folder.
  const Attachment saved = save("p1", "kept.txt", "kept");
  ASSERT_EQ(::mkfifo((folder("p1") + "/pipe.meta.json").c_str(), 0600), 0);
  make_folder(folder("p1") + "/folder.meta.json");
  // The target holds readable metadata, so following the link would show up as a second attachment
  // in the list.
  std::filesystem::create_symlink(outside / "elsewhere.meta.json",
                                  folder("p1") + "/outside.meta.json");

  const auto listed = confined->list_by_project("p1");
  ASSERT_TRUE(listed.has_value()) << listed.error().display();
  EXPECT_EQ(*listed, std::vector<Attachment>{saved});
}

TEST_F(FileStoreTest, ListsOldestFirstAndEqualTimesById) {
  EXPECT_TRUE(store_->list_by_project("p1").value().empty());
  const Attachment first = save("p1", "1.txt", "one");
  const Attachment second = save("p1", "2.txt", "two");
  // One second back, so the attachment saved last is the oldest and comes first. The other two
  // share one time and are ordered by id.
  clock_->set(time::GoTime{kTime.seconds - 1, 0, 0});
  const Attachment earlier = save("p1", "3.txt", "three");
  // The list is built from metadata, so content without it does not appear.
  write_file(folder("p1") + "/orphan.txt", "content without metadata");

  EXPECT_EQ(store_->list_by_project("p1").value(),
            (std::vector<Attachment>{earlier, first, second}));
}

TEST_F(FileStoreTest, RemoveTakesTheFilesAndTheReferencesOfOneAttachment) {
  const Attachment keep = save("p1", "keep.txt", "keep");
  const Attachment gone = save("p1", "gone.txt", "gone");
  ASSERT_TRUE(store_->add_reference(keep.id, "wiki", "w1"));
  ASSERT_TRUE(store_->add_reference(gone.id, "task", "t1"));

  ASSERT_TRUE(store_->remove(gone.id, "p1"));
  EXPECT_EQ(names_in(folder("p1")),
            (std::vector<std::string>{keep.id + ".txt", keep.id + ".txt.meta.json", "refs.json"}));
  // The removed attachment's member is gone altogether; an empty list in its place would mark it
  // for removal at the next start.
  EXPECT_EQ(read_file_or_missing(folder("p1") + "/refs.json"), R"({
  "00000000-0000-4000-8000-000000000001": [
    {
      "attachmentId": "00000000-0000-4000-8000-000000000001",
      "contextType": "wiki",
      "contextId": "w1"
    }
  ]
})");
  // Removing it again succeeds, and so does removing an unknown id from a project that does not
  // exist.
  ASSERT_TRUE(store_->remove(gone.id, "p1"));
  ASSERT_TRUE(store_->remove("unknown", "p9"));
}

// Removing an attachment that has no references must not write the reference file at all, not even
// with the same content.
TEST_F(FileStoreTest, RemoveKeepsAnAttachmentWithoutReferencesOutOfTheReferenceFile) {
  const Attachment referenced = save("p1", "a.txt", "a");
  const Attachment plain = save("p1", "b.txt", "b");
  ASSERT_TRUE(store_->add_reference(referenced.id, "wiki", "w1"));
  const std::string refs = folder("p1") + "/refs.json";
  const auto before = std::filesystem::last_write_time(refs);
  const std::string content = read_file_or_missing(refs);
  // Dated back an hour, so that a rewrite would show even if it happened within one tick of the
  // file system's clock.
  std::filesystem::last_write_time(refs, before - std::chrono::hours(1));

  ASSERT_TRUE(store_->remove(plain.id, "p1"));
  EXPECT_EQ(std::filesystem::last_write_time(refs), before - std::chrono::hours(1));
  EXPECT_EQ(read_file_or_missing(refs), content);
}

}  // namespace
}  // namespace tessel::attachments
