/*
 * Runs three ways of listing a folder of record files, and the functions that remove such files,
 * against real files in a temporary folder. A table of situations drives most of the listing part:
 * each row alters a folder of three files, and the test compares what each listing gives with the
 * row's expectation for it. The reader passed to these functions can fail on cue or change the
 * folder just before a read, as another program might. The removal part starts each test from five
 * fixed records and checks which of them are left.
 */
#include "tessel/store/records.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/temp_folder.hpp"

namespace tessel::store::records {
namespace {

using testing::exists;
using testing::make_folder;
using testing::TempFolder;
using testing::write_file;

// A record read by the test reader: the file's name and its content. A file holding "bad" does
// not decode.
struct Note {
  std::string name;
  std::string content;
  bool operator==(const Note&) const = default;
};

// Handles one file in a fixed order: log the name, run the hook, answer the made-up failure, then
// read and decode. The hook comes before the read, so it can remove a file that the listing has
// already found.
struct NoteReader {
  std::vector<std::string>* reads = nullptr;
  std::function<void(const std::string&)> before_read;
  // The name of a file that cannot be read, as one without read permission cannot.
  std::string unreadable{};

  std::expected<Note, StoreError> operator()(const std::string& path) const {
    // "/t/kind/a.json" gives "a.json"; a path without a slash gives itself, since npos + 1 wraps
    // to 0.
    if (reads != nullptr) reads->push_back(path.substr(path.rfind('/') + 1));
    if (before_read) before_read(path);
    // The leading slash makes the whole name match, so "b.json" does not also hit "ab.json".
    if (!unreadable.empty() && path.ends_with("/" + unreadable)) {
      // The error is built here instead of by taking away the file's permissions, which would not
      // stop a process running as root.
      return std::unexpected(StoreError::io(path, file::OsError::from_code(EACCES)));
    }
    TESSEL_TRY(std::string content, fs::read_file(file::posix_file_system(), path));
    if (content == "bad") {
      return std::unexpected(StoreError::decode(
          path, gocompat::json::Error::syntax(0, gocompat::json::reason::kExpectedValue)));
    }
    return Note{path.substr(path.rfind('/') + 1), content};
  }
};

enum class Policy { kScanStrict, kReadAll, kReadSkipping };

std::expected<std::vector<Note>, StoreError> list(Policy policy, const std::string& folder,
                                                  const NoteReader& reader) {
  switch (policy) {
    case Policy::kScanStrict:
      return scan_strict(file::posix_file_system(), folder, reader);
    case Policy::kReadAll:
      return read_all(file::posix_file_system(), folder, reader);
    case Policy::kReadSkipping:
      return read_skipping(file::posix_file_system(), folder, reader);
  }
  return {};
}

// What a listing of the folder "kind" gives: the notes read, or the error text, where "{folder}"
// and "{file}" stand for the folder's path and the path of b.json.
struct Outcome {
  std::vector<std::string> names;
  // Empty means that the listing must succeed, even if names is empty too.
  std::string error;
};

// One row of the table. The setup runs once for each policy, each time on a freshly written
// folder, so it must not rely on what an earlier run left behind.
struct Situation {
  std::string name;
  // Prepares the folder (which holds a.json, b.json and c.json unless the setup removes it).
  std::function<void(const std::string& folder, NoteReader& reader)> setup;
  Outcome scan_strict;
  Outcome read_all;
  Outcome read_skipping;
};

void PrintTo(const Situation& situation, std::ostream* out) { *out << situation.name; }

class ListingPolicyTest : public ::testing::TestWithParam<Situation> {
 protected:
  TempFolder root_;
};

// Replaces each placeholder until none is left, searching from the start again each time, so a
// value must not contain its own placeholder or the loop would not end. With folder "/t/kind",
// "{file}: x" becomes "/t/kind/b.json: x".
std::string expand(std::string text, const std::string& folder) {
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"{folder}", folder}, {"{file}", folder + "/b.json"}}) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name)) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

TEST_P(ListingPolicyTest, GivesTheOutcomeOfItsRow) {
  const Situation& situation = GetParam();
  const std::string folder = root_ / "kind";
  for (const auto& [policy, expected] :
       {std::pair{Policy::kScanStrict, situation.scan_strict},
        std::pair{Policy::kReadAll, situation.read_all},
        std::pair{Policy::kReadSkipping, situation.read_skipping}}) {
    // The previous setup may have removed or replaced files, or turned the folder into a file, and
    // nothing of that may reach the next policy.
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(root_ / "elsewhere");
    // Written out of name order, so a listing in order of creation would not match the expected a,
    // b, c. The contents are the file names, and none of them is "bad".
    for (const char* name : {"c.json", "a.json", "b.json"}) write_file(folder + "/" + name, name);
    NoteReader reader;
    situation.setup(folder, reader);
    const auto listed = list(policy, folder, reader);
    if (expected.error.empty()) {
      ASSERT_TRUE(listed.has_value()) << listed.error().display();
      std::vector<std::string> names;
      for (const Note& note : *listed) names.push_back(note.name);
      // The number printed on failure is the policy: 0 for scan_strict, 1 for read_all, 2 for
      // read_skipping.
      EXPECT_EQ(names, expected.names) << static_cast<int>(policy);
    } else {
      ASSERT_FALSE(listed.has_value()) << static_cast<int>(policy);
      EXPECT_EQ(listed.error().display(), expand(expected.error, folder))
          << static_cast<int>(policy);
    }
  }
}

const Outcome kAllThree{{"a.json", "b.json", "c.json"}, ""};
const Outcome kWithoutB{{"a.json", "c.json"}, ""};
const Outcome kNone{{}, ""};

// The last three values of a row are the outcomes of scan_strict, read_all and read_skipping, in
// that order. The first two differ only for a missing folder, which is an error for one and an
// empty list for the other. A file that vanishes, cannot be read or does not decode ends both,
// while read_skipping goes on without it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListingPolicyTest,
    ::testing::Values(
        Situation{"AllReadable", [](const std::string&, NoteReader&) {}, kAllThree, kAllThree,
                  kAllThree},
        Situation{
            "FolderMissing",
            [](const std::string& folder, NoteReader&) { std::filesystem::remove_all(folder); },
            {{}, "{folder}: entity not found"},
            kNone,
            kNone},
        Situation{"FolderIsAFile",
                  [](const std::string& folder, NoteReader&) {
                    std::filesystem::remove_all(folder);
                    write_file(folder, "x");
                  },
                  {{}, "{folder}: Not a directory (os error 20)"},
                  {{}, "{folder}: Not a directory (os error 20)"},
                  {{}, "{folder}: Not a directory (os error 20)"}},
        Situation{"FileGoneBeforeItIsRead",
                  [](const std::string&, NoteReader& reader) {
                    // Runs when the reader already has the path, so the listing has found b.json
                    // and only the read comes too late.
                    reader.before_read = [](const std::string& path) {
                      if (path.ends_with("/b.json")) ::unlink(path.c_str());
                    };
                  },
                  {{}, "not found"},
                  {{}, "not found"},
                  kWithoutB},
        Situation{"FileCannotBeRead",
                  [](const std::string&, NoteReader& reader) { reader.unreadable = "b.json"; },
                  {{}, "{file}: Permission denied (os error 13)"},
                  {{}, "{file}: Permission denied (os error 13)"},
                  kWithoutB},
        Situation{"FileIsAPipe",
                  [](const std::string& folder, NoteReader&) {
                    ::unlink((folder + "/b.json").c_str());
                    // Opening a pipe for reading waits for a writer, so a listing that tried to
                    // read this one would hang instead of failing.
                    ASSERT_EQ(::mkfifo((folder + "/b.json").c_str(), 0600), 0);
                  },
                  kWithoutB, kWithoutB, kWithoutB},
        Situation{"LinkToAFolderIsNoRecord",
                  [](const std::string& folder, NoteReader&) {
                    ::unlink((folder + "/b.json").c_str());
                    make_folder(folder + "/../elsewhere");
                    // A relative link target is resolved from the folder holding the link, so this
                    // leads to the folder beside "kind" made above.
                    ASSERT_EQ(::symlink("../elsewhere", (folder + "/b.json").c_str()), 0);
                  },
                  kWithoutB, kWithoutB, kWithoutB},
        Situation{"LinkToAFileIsReadThroughIt",
                  [](const std::string& folder, NoteReader&) {
                    ::unlink((folder + "/b.json").c_str());
                    // The note takes its name from the path given to the reader, so the outcome
                    // still says "b.json" and not "b".
                    write_file(folder + "/../elsewhere/b", "b");
                    ASSERT_EQ(::symlink("../elsewhere/b", (folder + "/b.json").c_str()), 0);
                  },
                  kAllThree, kAllThree, kAllThree},
        Situation{
            "FileDoesNotDecode",
            [](const std::string& folder, NoteReader&) { write_file(folder + "/b.json", "bad"); },
            {{}, "{file}: invalid JSON at byte 0: expected a value"},
            {{}, "{file}: invalid JSON at byte 0: expected a value"},
            kWithoutB},
        Situation{"OnlyRecordFilesAreRead",
                  [](const std::string& folder, NoteReader&) {
                    // None of these three files would decode, so reading one of them would turn
                    // the two strict outcomes into errors.
                    write_file(folder + "/.hidden.json", "bad");
                    write_file(folder + "/notes.txt", "bad");
                    write_file(folder + "/b.json.tmp", "bad");
                    make_folder(folder + "/sub.json");
                  },
                  kAllThree, kAllThree, kAllThree}),
    [](const ::testing::TestParamInfo<Situation>& row) { return row.param.name; });

// Gives each file its own fate: a.json is fine, b.json cannot be read, c.json does not decode and
// d.json vanishes before its read. Only b.json and c.json may be named, in that order.
TEST(ListingPolicyStopTest, ALenientListingNamesEveryFileItLeavesOutButOneThatHasGone) {
  TempFolder root;
  const std::string folder = root / "kind";
  for (const char* name : {"a.json", "b.json", "c.json", "d.json"}) {
    write_file(folder + "/" + name, name);
  }
  write_file(folder + "/c.json", "bad");
  NoteReader reader;
  reader.unreadable = "b.json";
  reader.before_read = [](const std::string& path) {
    if (path.ends_with("/d.json")) ::unlink(path.c_str());
  };
  ::testing::internal::CaptureStderr();
  const auto listed = read_skipping(file::posix_file_system(), folder, reader);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "store: passed over a record file that cannot be read: " + folder +
                "/b.json: Permission denied (os error 13)\n"
                "store: passed over a record file that cannot be read: " +
                folder + "/c.json: invalid JSON at byte 0: expected a value\n");
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().name, "a.json");
}

TEST(ListingPolicyStopTest, StrictListingsStopAtTheFirstBadFile) {
  TempFolder root;
  const std::string folder = root / "kind";
  write_file(folder + "/a.json", "a");
  write_file(folder + "/b.json", "bad");
  write_file(folder + "/c.json", "c");
  std::vector<std::string> reads;
  const NoteReader reader{&reads, {}};
  EXPECT_FALSE(read_all(file::posix_file_system(), folder, reader).has_value());
  EXPECT_EQ(reads, (std::vector<std::string>{"a.json", "b.json"}));
}

// Lets a record's content stand for its project: r1 and r3 are of "P", r2 is of another, r4 is
// empty and r5 does not decode.
class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(folder_ + "/r1.json", "P");
    write_file(folder_ + "/r2.json", "Q");
    write_file(folder_ + "/r3.json", "P");
    write_file(folder_ + "/r4.json", "");
    write_file(folder_ + "/r5.json", "bad");
  }
  static bool of_project_p(const Note& note) { return note.content == "P"; }

  TempFolder root_;
  std::string folder_ = root_ / "reminders";
};

TEST_F(RemovalTest, RemoveMatchingRemovesExactlyTheMatchingRecords) {
  ASSERT_TRUE(
      remove_matching(file::posix_file_system(), folder_, of_project_p, NoteReader{}).has_value());
  EXPECT_FALSE(exists(folder_ + "/r1.json"));
  EXPECT_TRUE(exists(folder_ + "/r2.json"));
  EXPECT_FALSE(exists(folder_ + "/r3.json"));
  // An empty file decodes to an empty note, which does not match, so it stays for another reason
  // than r5.json does.
  EXPECT_TRUE(exists(folder_ + "/r4.json"));
  EXPECT_TRUE(exists(folder_ + "/r5.json"));  // damaged: left in place
}

TEST_F(RemovalTest, RemoveMatchingOfAMissingFolderRemovesNothing) {
  EXPECT_TRUE(
      remove_matching(file::posix_file_system(), root_ / "missing", of_project_p, NoteReader{})
          .has_value());
}

TEST_F(RemovalTest, RemoveMatchingCountsAFileAlreadyGoneAsRemoved) {
  // Deletes each file itself before answering, so when the answer is true, for r1.json and
  // r3.json, the removal finds nothing; that must not be an error.
  const auto remove_first = [&](const Note& note) {
    ::unlink((folder_ + "/" + note.name).c_str());
    return of_project_p(note);
  };
  EXPECT_TRUE(
      remove_matching(file::posix_file_system(), folder_, remove_first, NoteReader{}).has_value());
}

TEST_F(RemovalTest, RemoveMatchingReportsAFailedRemoval) {
  // Another program puts a folder in place of r1.json after it was read.
  const auto replace_with_folder = [&](const Note& note) {
    if (note.name == "r1.json") {
      ::unlink((folder_ + "/r1.json").c_str());
      // Writing a file below "r1.json" makes a folder of that name, which a file removal refuses.
      write_file(folder_ + "/r1.json/inside", "x");
    }
    return of_project_p(note);
  };
  const auto removed =
      remove_matching(file::posix_file_system(), folder_, replace_with_folder, NoteReader{});
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().display(), folder_ + "/r1.json: Is a directory (os error 21)");
  EXPECT_TRUE(exists(folder_ + "/r3.json"));  // stopped at the failure
}

TEST_F(RemovalTest, RemoveMatchingPassesOverAFileThatCannotBeReadAndNamesIt) {
  NoteReader reader;
  reader.unreadable = "r2.json";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(
      remove_matching(file::posix_file_system(), folder_, of_project_p, reader).has_value());
  const std::string named = ::testing::internal::GetCapturedStderr();
  // Searches for the line instead of comparing all the output, as the damaged r5.json may be named
  // there as well.
  EXPECT_NE(named.find(folder_ + "/r2.json: Permission denied (os error 13)\n"), std::string::npos)
      << named;
  EXPECT_FALSE(exists(folder_ + "/r1.json"));
  EXPECT_TRUE(exists(folder_ + "/r2.json"));
  EXPECT_FALSE(exists(folder_ + "/r3.json"));
}

TEST_F(RemovalTest, RemoveMatchingReportsAnUnlistableFolder) {
  write_file(root_ / "file", "");
  EXPECT_EQ(remove_matching(file::posix_file_system(), root_ / "file", of_project_p, NoteReader{})
                .error()
                .display(),
            root_ / "file: Not a directory (os error 20)");
}

TEST_F(RemovalTest, SingleRemovalsReportMissingFilesAndFailures) {
  using Remove = std::expected<void, StoreError> (*)(file::FileSystem&, std::string_view);
  for (const Remove remove : {&delete_strict, &remove_swallowing}) {
    write_file(folder_ + "/x.json", "{}");
    EXPECT_TRUE(remove(file::posix_file_system(), folder_ + "/x.json").has_value());
    EXPECT_FALSE(exists(folder_ + "/x.json"));
    EXPECT_EQ(remove(file::posix_file_system(), folder_ + "/x.json").error(),
              StoreError::not_found());
    EXPECT_EQ(remove(file::posix_file_system(), root_ / "gone/x.json").error(),
              StoreError::not_found());

    // Neither function removes this folder, so in the second pass it is still there from the
    // first.
    make_folder(folder_ + "/d.json");
    EXPECT_EQ(remove(file::posix_file_system(), folder_ + "/d.json").error().display(),
              folder_ + "/d.json: Is a directory (os error 21)");
  }
}

}  // namespace
}  // namespace tessel::store::records
