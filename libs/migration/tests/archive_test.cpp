// Our central-directory reader on archives written by the zip library and by Info-ZIP's zip, and
// on directories crafted byte by byte for each way a directory can fail to hold together.
#include "tessel/migration/archive.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"

namespace tessel::migration {
namespace {

using store::testing::TempFolder;
using store::testing::write_file;
using testing::write_zip;

// Puts the lowest byte first and drops bits above `width` bytes: 47 in two bytes becomes 2F 00.
// The width must not exceed 8, since shifting a 64-bit value by 64 or more is undefined.
std::string little_endian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

// Builds 46 fixed bytes (4 + 24 + 6 + 12) followed by the name and then `extra + comment` filler
// bytes, so the header for "a" is 47 bytes long. The tests' sizes and offsets rest on this sum.
std::string directory_header(std::string_view name, std::uint16_t extra = 0,
                             std::uint16_t comment = 0) {
  std::string header = "PK\x01\x02" + std::string(24, '\0');
  header += little_endian(name.size(), 2) + little_endian(extra, 2) + little_endian(comment, 2);
  header += std::string(12, '\0');
  header += name;
  header += std::string(extra + comment, 'x');
  return header;
}

// Builds 22 bytes plus the comment. A negative `comment_length` records the comment's real size;
// any other value is written as given, which lets a test record a length that does not fit. The
// six zero bytes include the entry count for this disk, so the listing tests also show that the
// reader goes by the total count.
std::string end_record(std::uint64_t entries, std::uint64_t size, std::uint64_t offset,
                       std::string_view comment = "", std::int64_t comment_length = -1) {
  return "PK\x05\x06" + std::string(6, '\0') + little_endian(entries, 2) + little_endian(size, 4) +
         little_endian(offset, 4) +
         little_endian(comment_length < 0 ? comment.size() : comment_length, 2) +
         std::string(comment);
}

// An archive holding only a directory of `headers`, starting at offset 0.
std::string directory_only(const std::vector<std::string>& names, std::string_view comment = "") {
  // The directory comes first and the end record follows it directly, so the recorded size is also
  // the position of the end record. No local headers or contents exist, which is enough for a
  // reader that only lists names.
  std::string directory;
  for (const std::string& name : names) directory += directory_header(name);
  return directory + end_record(names.size(), directory.size(), 0, comment);
}

// path_ depends on folder_ and must stay declared after it. Each call of names_of overwrites the
// same file, so one test can try several archives in turn.
class EntryNamesTest : public ::testing::Test {
 protected:
  std::expected<std::vector<std::string>, Error> names_of(std::string_view bytes) {
    write_file(path_, bytes);
    return archive::entry_names(file::posix_file_system(), path_);
  }
  // A refusal starts with the archive's path and a fixed phrase; only the reason after it differs
  // between the failures.
  std::string refusal(std::string_view reason) const {
    return path_ + ": not a zip archive: " + std::string(reason);
  }

  TempFolder folder_;
  std::string path_ = folder_ / "a.zip";
};

TEST_F(EntryNamesTest, ListsTheNamesOfARealArchiveInDirectoryOrder) {
  // The names are written unsorted on purpose: a reader that sorted them would fail here.
  write_zip(path_, {{"b.json", "1"}, {"a/x.json", "2"}, {"manifest.json", "{}"}});
  EXPECT_EQ(archive::entry_names(file::posix_file_system(), path_),
            (std::vector<std::string>{"b.json", "a/x.json", "manifest.json"}));
}

TEST_F(EntryNamesTest, AgreesWithInfoZip) {
  write_file(folder_ / "in/b.txt", "b");
  write_file(folder_ / "in/a/c.txt", "c");
  // Runs inside the folder so that the stored names are relative to it. With -r the folder gets an
  // entry of its own, "a/", which the reader must list as well.
  const std::string command = "cd '" + folder_.path() + "/in' && zip -qr '" + path_ + "' b.txt a";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(archive::entry_names(file::posix_file_system(), path_),
            (std::vector<std::string>{"b.txt", "a/", "a/c.txt"}));
}

TEST_F(EntryNamesTest, TooShortOrWithoutEndRecordIsNoArchive) {
  // The smallest end record is 22 bytes. An empty file and one of 21 bytes are too short for it,
  // while the 100-byte file below is long enough but has no signature.
  EXPECT_EQ(names_of("").error().display(), refusal("no end of central directory"));
  EXPECT_EQ(names_of(std::string(21, 'x')).error().display(),
            refusal("no end of central directory"));
  EXPECT_EQ(names_of(std::string(100, 'x')).error().display(),
            refusal("no end of central directory"));
}

TEST_F(EntryNamesTest, AnEmptyArchiveListsNothing) {
  // The bare 22-byte end record is a whole archive: with a count of 0, no header is looked for.
  EXPECT_EQ(names_of(end_record(0, 0, 0)), std::vector<std::string>{});
}

TEST_F(EntryNamesTest, ASignatureInsideTheCommentCountsOnlyWhenItsLengthReachesTheEnd) {
  // The comment holds a fake end record claiming a 5-byte comment though 3 bytes follow it.
  const std::string fake = end_record(7, 0, 0, "", 5) + "abc";
  // The real record has a comment of 25 bytes (22 + 3), all of it the fake. Searching from the end
  // meets the fake first, must pass over it because 5 is not 3, and goes on to the real record.
  EXPECT_EQ(names_of(directory_only({"real.json"}, fake)), std::vector<std::string>{"real.json"});
  // A fake whose comment length fits is taken, and its count of 1 finds no header at offset 0.
  const std::string fitting = end_record(1, 22, 0, "", 0);
  // The file is two 22-byte end records. The last one claims one entry in bytes 0 to 22, a range
  // that fits the file, but those bytes begin with an end record's signature instead of a
  // header's.
  EXPECT_EQ(names_of(directory_only({}, "") + fitting).error().display(),
            refusal("a broken central directory entry"));
  // The record's own comment length is wrong: no record is found.
  EXPECT_EQ(names_of(directory_header("a") + end_record(1, 47, 0, "zz", 5)).error().display(),
            refusal("no end of central directory"));
}

TEST_F(EntryNamesTest, SaturatedCountWithoutLocatorIsTakenAsItStands) {
  // 0xFFFF normally points to a zip64 record. With none there, it is read as 65,535 entries: the
  // two 47-byte headers pass, and the third is looked for where the directory has already ended.
  std::string directory = directory_header("a") + directory_header("b");
  EXPECT_EQ(names_of(directory + end_record(0xFFFF, directory.size(), 0)).error().display(),
            refusal("a broken central directory entry"));
}

TEST_F(EntryNamesTest, FollowsTheZip64Locator) {
  // The header is 54 bytes long (46 + 8), so the zip64 end record starts at offset 54. It takes 56
  // bytes, then come the 20-byte locator and the ordinary end record. The locator must stand
  // directly before that last record.
  const std::string directory = directory_header("big.json");
  std::string zip64_end = "PK\x06\x06" + std::string(28, '\0') + little_endian(1, 8) +
                          little_endian(directory.size(), 8) + little_endian(0, 8);
  // The 8-byte field is the position of the zip64 end record, which equals the directory's size
  // because the directory starts at 0.
  const std::string locator = "PK\x06\x07" + std::string(4, '\0') +
                              little_endian(directory.size(), 8) + std::string(4, '\0');
  const std::string bytes =
      directory + zip64_end + locator + end_record(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(names_of(bytes), std::vector<std::string>{"big.json"});

  // Changes the last byte of the zip64 record's signature. The locator is still there, so the
  // reader must report the broken record and not fall back to the saturated values.
  std::string broken = bytes;
  broken[directory.size() + 3] = '\x07';
  EXPECT_EQ(names_of(broken).error().display(), refusal("no zip64 end record"));
}

TEST_F(EntryNamesTest, RefusesDirectoriesThatDoNotHoldTogether) {
  const std::string header = directory_header("name.json");
  struct Case {
    std::string bytes;
    std::string_view reason;
  };
  // The header is 55 bytes (46 + 9) and the file 77. In order: an offset past the file, a size
  // past the file, a second entry where only one header exists, a directory cut at 50 bytes so
  // that the fixed part fits but the name does not, and a wrong signature.
  const Case cases[] = {
      {header + end_record(1, header.size(), 1000), "a record runs past its end"},
      {header + end_record(1, 5000, 0), "a record runs past its end"},
      {header + end_record(2, header.size(), 0), "a broken central directory entry"},
      {header + end_record(1, 50, 0), "a name runs past the directory"},
      {"XK" + header.substr(2) + end_record(1, header.size(), 0),
       "a broken central directory entry"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_of(c.bytes).error().display(), refusal(c.reason)) << c.reason;
  }
}

TEST_F(EntryNamesTest, KeepsDuplicatesAndNamesThatAreNotUtf8AsStored) {
  // Duplicates have to survive here, because the zip library's reader keeps one entry per distinct
  // name and comparing both lists reveals an archive that stores a name twice. The byte FF never
  // occurs in UTF-8 and is passed through untouched.
  EXPECT_EQ(names_of(directory_only({"a", "a", "b\xff"})),
            (std::vector<std::string>{"a", "a", "b\xff"}));
}

TEST_F(EntryNamesTest, ASelfExtractingStubShiftsTheDirectoryAwayFromItsRecordedOffset) {
  // The stub is 15 bytes long, so the directory starts at 15 while its record still says 0. The
  // reader takes the recorded offset as it stands and finds "#!" there. The empty archive below
  // passes only because no header is read.
  const std::string archive = directory_only({"x.json"});
  EXPECT_EQ(names_of("#!/bin/sh stub\n" + archive).error().display(),
            refusal("a broken central directory entry"));
  EXPECT_EQ(names_of("#!/bin/sh stub\n" + end_record(0, 0, 0)), std::vector<std::string>{});
}

TEST_F(EntryNamesTest, AMissingFileIsAnInputOutputError) {
  const auto names = archive::entry_names(file::posix_file_system(), folder_ / "missing.zip");
  // Failing to open the file has its own error kind, apart from the one for bytes that form no
  // archive.
  ASSERT_TRUE(names.error().is<Error::Io>());
  EXPECT_EQ(names.error().display(),
            folder_ / "missing.zip" + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessel::migration
