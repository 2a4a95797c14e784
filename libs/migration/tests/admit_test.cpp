// Admission of stored versions on temporary data folders, and the record access of the steps.
#include "tessel/migration/admit.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/migration/records.hpp"

namespace tessel::migration {
namespace {

using admit::Admission;
using store::testing::make_folder;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;

// Turns each admission into one word, or into the error's display text when the store is refused,
// so a test compares a single string whichever way the call ends.
class AdmitTest : public ::testing::Test {
 protected:
  // Takes the folder and the settings path as separate strings, because several tests spell the
  // same place in two ways and check whether the two are still matched.
  std::string outcome(std::int64_t version, std::string data_dir, std::string settings) {
    const Context context{std::move(data_dir), std::move(settings), &file::posix_file_system()};
    const auto admitted = admit::admit_store(version, context);
    if (!admitted) return admitted.error().display();
    switch (*admitted) {
      case Admission::kFresh:
        return "fresh";
      case Admission::kBehind:
        return "behind";
      case Admission::kCurrent:
        return "current";
    }
    // Reached only if the enum holds a value outside the three cases. The "?" matches no
    // expectation, so such a value fails the test.
    return "?";
  }
  // The usual layout: the settings file lies directly inside the data folder.
  std::string outcome(std::int64_t version) {
    return outcome(version, data_.path(), data_ / "settings.json");
  }

  TempFolder data_;
};

// The folder stays empty here, yet version 1 is "behind": a stored version other than 0 is judged
// by its number alone. 13 is the first current version, and a higher one such as 14 is admitted as
// current too.
TEST_F(AdmitTest, ByStoredVersion) {
  EXPECT_EQ(outcome(-1), "data version -1 is not one any version writes");
  EXPECT_EQ(outcome(1), "behind");
  EXPECT_EQ(outcome(12), "behind");
  EXPECT_EQ(outcome(13), "current");
  EXPECT_EQ(outcome(14), "current");
}

// Version 0 says nothing about age, so the folder's content decides. The steps build on one
// folder, so their order matters: each call sees the files written before it.
TEST_F(AdmitTest, VersionZeroTellsAFreshFolderFromAnOlderOne) {
  EXPECT_EQ(outcome(0, data_ / "missing", data_ / "settings.json"), "fresh");
  write_file(data_ / "settings.json", "{}");
  write_file(data_ / "_backup/backup-20250101-000000.zip", "zip");
  make_folder(data_ / "p1/wiki");
  // Everything on disk so far is exempt: the settings file, a file under the top-level _backup,
  // and folders that hold no file.
  EXPECT_EQ(outcome(0), "fresh");
  EXPECT_EQ(outcome(0, data_.path() + "/", data_ / "settings.json"), "fresh");
  // This path leads to the same settings file through "..", but it is not resolved before the
  // comparison. The file is then not recognised as the settings and counts as data.
  EXPECT_EQ(outcome(0, data_.path(),
                    data_.path() + "/../" +
                        std::filesystem::path(data_.path()).filename().string() + "/settings.json"),
            "behind");
  // The settings path may spell the folder or the name in another case than the disk does.
  std::string upper = data_.path();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(outcome(0, data_.path(), upper + "/SETTINGS.JSON"), "fresh");
  // The settings path now names a file under p1, so the settings.json at the top is an ordinary
  // file and makes the folder "behind".
  EXPECT_EQ(outcome(0, data_.path(), data_ / "p1/settings.json"), "behind");

  // The _backup exemption holds for the top level only. The same folder name under p1 holds data.
  write_file(data_ / "p1/_backup/x.json", "{}");
  EXPECT_EQ(outcome(0), "behind");
}

// An empty dot file is enough to make the folder "behind": neither its size nor its hidden name
// exempts it.
TEST_F(AdmitTest, AHiddenFileOrALinkIsData) {
  write_file(data_ / ".x", "");
  EXPECT_EQ(outcome(0), "behind");
  TempFolder other;
  // The target does not exist, so the link itself must be what counts. A check that followed it
  // would find nothing.
  ASSERT_EQ(::symlink("/nowhere", (other / "link").c_str()), 0);
  EXPECT_EQ(outcome(0, other.path(), other / "settings.json"), "behind");
}

// A missing folder is fresh, but a path that exists and is no folder is an error, so it is not
// mistaken for a new store.
TEST_F(AdmitTest, ADataFolderThatIsAFileCannotBeRead) {
  write_file(data_ / "file", "");
  EXPECT_EQ(outcome(0, data_ / "file", data_ / "settings.json"),
            "cannot read the data folder to tell its version");
}

// path_ is built from folder_, so folder_ has to stay declared before it: members are initialised
// in declaration order.
class RecordsTest : public ::testing::Test {
 protected:
  file::FileSystem& fs_ = file::posix_file_system();
  TempFolder folder_;
  std::string path_ = folder_ / "r.json";
};

TEST_F(RecordsTest, NullAndEmptyObjectsRoundTrip) {
  write_file(path_, "null\n");
  auto record = records::read_record(fs_, path_);
  ASSERT_TRUE(record.has_value());
  // Two layers: the outer result says the file was read, the inner optional is empty because the
  // file holds null.
  EXPECT_FALSE(record->has_value());
  ASSERT_TRUE(records::write_record(fs_, path_, *record).has_value());
  EXPECT_EQ(read_file_or_missing(path_), "null");

  // An empty object must stay apart from null when it is written back, while the blanks around it
  // are dropped.
  write_file(path_, " {} ");
  record = records::read_record(fs_, path_);
  ASSERT_TRUE(records::write_record(fs_, path_, *record).has_value());
  EXPECT_EQ(read_file_or_missing(path_), "{}");
}

TEST_F(RecordsTest, RewritesKeysInByteOrderWithoutAFinalLineEnd) {
  // The doubled backslash puts the six characters of a JSON escape into the file. Reading decodes
  // it to "A", and writing emits the plain letter. The number 1.50 comes back as 1.5, and "B"
  // (0x42) sorts before "a" (0x61).
  write_file(path_, "{\"b\": 1.50, \"a\": [true], \"B\": \"x\\u0041\"}\n");
  auto record = records::read_record(fs_, path_);
  ASSERT_TRUE(records::write_record(fs_, path_, *record).has_value());
  EXPECT_EQ(read_file_or_missing(path_),
            "{\n  \"B\": \"xA\",\n  \"a\": [\n    true\n  ],\n  \"b\": 1.5\n}");
}

TEST_F(RecordsTest, RefusesWhatIsNotAnObjectOrNull) {
  // The empty string matters: an empty file is a decoding error and is not read as null.
  for (const char* content : {"[1]", "", "not json"}) {
    write_file(path_, content);
    const auto record = records::read_record(fs_, path_);
    ASSERT_FALSE(record.has_value()) << content;
    EXPECT_TRUE(record.error().is<Error::Decode>()) << content;
    EXPECT_TRUE(record.error().display().starts_with(path_ + ": ")) << content;
  }
  // The text is built from the path alone. The file holds "not json" at this point, not null.
  EXPECT_EQ(records::null_record(path_).display(), path_ + ": the file holds null");
}

TEST_F(RecordsTest, TextIsEmptyUnlessTheKeyHoldsAString) {
  write_file(path_, R"({"s": "v", "n": 1, "z": null, "a": []})");
  const auto record = records::read_record(fs_, path_).value();
  EXPECT_EQ(records::text(record, "s"), "v");
  // A value of another type, a null and a missing key all give the same empty text, so a caller
  // cannot tell them apart through this function.
  for (const char* key : {"n", "z", "a", "missing"}) EXPECT_EQ(records::text(record, key), "");
  EXPECT_EQ(records::text(std::nullopt, "s"), "");
}

TEST_F(RecordsTest, FoldersInByteOrderWithoutLinks) {
  make_folder(folder_ / "b");
  make_folder(folder_ / "a");
  write_file(folder_ / "f.json", "{}");
  // Folder "b" is made before "a" to show that the result is sorted. The link "c" leads to a
  // folder and is still left out, as is the plain file.
  ASSERT_EQ(::symlink((folder_ / "a").c_str(), (folder_ / "c").c_str()), 0);
  EXPECT_EQ(records::folders(fs_, folder_.path()), (std::vector<std::string>{"a", "b"}));
  // A missing folder is an error, not an empty list.
  const auto missing = records::folders(fs_, folder_ / "none");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(),
            folder_ / "none" + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessel::migration
