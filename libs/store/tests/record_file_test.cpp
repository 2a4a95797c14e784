/*
 * Runs the functions that store one record as JSON against a real temporary folder, through the
 * POSIX file system. A sample record goes out through write_in, given a folder and an id, or
 * write_json, given a full path, and comes back through read_json; the tests then look at the disk
 * itself for stored bytes, modes and leftover temporary files. Failures are compared by StoreError
 * kind and by displayed text, so rewording a message breaks tests here. The last test covers the
 * folder-wide functions in records, which differ in how they treat a file that does not decode.
 */
#include "tessel/store/record_file.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "support/sample_record.hpp"
#include "support/temp_folder.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store::fs {
namespace {

using testing::exists;
using testing::mode_of;
using testing::read_file_or_missing;
using testing::Sample;
using testing::TempFolder;
using testing::write_file;

// The exact bytes expected for abc(): two-space indentation, no final newline, 1024 without a
// fraction, and createdAt written as the zero time although abc() never sets it.
constexpr std::string_view kStoredAbc =
    "{\n  \"id\": \"abc\",\n  \"name\": \"Plan\",\n  \"position\": 1024,\n"
    "  \"createdAt\": \"0001-01-01T00:00:00Z\"\n}";

Sample abc() { return Sample{.id = "abc", .name = "Plan", .position = 1024}; }

// GoogleTest builds a new fixture for each test, so each gets its own folder and names such as
// r.json can be reused.
class RecordFileTest : public ::testing::Test {
 protected:
  TempFolder root_;
};

TEST_F(RecordFileTest, WriteInMakesTheFolderAndWritesTheIndentedRecord) {
  const std::string folder = root_ / "data/p1/wiki";
  ASSERT_TRUE(write_in(file::posix_file_system(), folder, "abc", abc()).has_value());
  EXPECT_EQ(read_file_or_missing(folder + "/abc.json"), kStoredAbc);
  EXPECT_EQ(mode_of(root_ / "data"), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder + "/abc.json"), 0600u);
  // The record is written to a .tmp file beside the target first; one still there after success
  // would mean it was copied or abandoned, not renamed into place.
  EXPECT_FALSE(exists(folder + "/abc.json.tmp"));
  EXPECT_EQ(read_json<Sample>(file::posix_file_system(), folder + "/abc.json").value(), abc());
}

TEST_F(RecordFileTest, WriteJsonIntoAMissingFolderNamesTheTemporaryFile) {
  const std::string target = root_ / "missing/abc.json";
  const auto written = write_json(file::posix_file_system(), target, abc());
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().is<StoreError::Io>());
  // Unlike write_in, write_json does not make the folder, so the first step to fail is creating
  // the temporary file, and the error names that path.
  EXPECT_EQ(written.error().display(), target + ".tmp: No such file or directory (os error 2)");
}

TEST_F(RecordFileTest, ARecordThatCannotBeEncodedLeavesTheStoredFileAlone) {
  const std::string target = root_ / "abc.json";
  ASSERT_TRUE(write_json(file::posix_file_system(), target, abc()).has_value());
  Sample broken = abc();
  // JSON has no way to write NaN, so encoding fails while a good file already sits at the target.
  broken.position = std::nan("");

  const auto written = write_json(file::posix_file_system(), target, broken);
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().is<StoreError::Encode>());
  EXPECT_EQ(written.error().display(), target + ": unsupported value: NaN");
  EXPECT_EQ(read_file_or_missing(target), kStoredAbc);
  EXPECT_FALSE(exists(target + ".tmp"));
}

TEST_F(RecordFileTest, BytesTheReaderWouldRefuseAreNeverWritten) {
  const std::string target = root_ / "r.json";
  // Builds nested arrays whose depth is exact: 3 gives "[[[]]]". The limit itself must pass and
  // one level more must fail.
  const auto arrays = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_TRUE(check_readable(target, arrays(gocompat::json::kMaxNesting)).has_value());
  EXPECT_EQ(check_readable(target, arrays(gocompat::json::kMaxNesting + 1)).error(),
            StoreError::encode(target, gocompat::json::Error::too_deep()));

  // Pages that are never touched cost no memory: only the length of the bytes is looked at.
  const std::size_t length = kMaxRecordFileBytes + 1;
  void* pages = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  // The result is examined after the pages are unmapped, so it must not refer to the bytes it was
  // given.
  const auto larger = check_readable(target, std::string_view(static_cast<char*>(pages), length));
  ::munmap(pages, length);
  ASSERT_FALSE(larger.has_value());
  EXPECT_EQ(larger.error().display(),
            target + ": the record is larger than a record file may be (268435456 bytes)");
}

TEST_F(RecordFileTest, AFileLargerThanAnyRecordIsReportedUnread) {
  // Sparse: 8 TiB by its size, none of it on the disk.
  const std::string huge = root_ / "huge.json";
  write_file(huge, "");
  // off_t{8} makes the shift happen in a 64-bit type; a plain int 8 shifted by 40 would be
  // undefined.
  ASSERT_EQ(::truncate(huge.c_str(), off_t{8} << 40), 0);
  EXPECT_EQ(read_json<Sample>(file::posix_file_system(), huge).error(),
            StoreError::io(huge, file::OsError::from_code(EFBIG)));
  EXPECT_EQ(read_json<Sample>(file::posix_file_system(), huge).error().display(),
            huge + ": File too large (os error 27)");
}

TEST_F(RecordFileTest, ReadJsonErrors) {
  write_file(root_ / "syntax.json", "{\"id\": ");
  write_file(root_ / "type.json", "{\"position\": \"high\"}");
  EXPECT_EQ(read_json<Sample>(file::posix_file_system(), root_ / "missing.json").error(),
            StoreError::not_found());
  // A missing folder gives the same answer as a missing file in an existing folder.
  EXPECT_EQ(read_json<Sample>(file::posix_file_system(), root_ / "missing/x.json").error(),
            StoreError::not_found());

  const auto syntax = read_json<Sample>(file::posix_file_system(), root_ / "syntax.json");
  ASSERT_FALSE(syntax.has_value());
  EXPECT_TRUE(syntax.error().is<StoreError::Decode>());
  // Only the path prefix is checked, which leaves the decoder free to word the syntax error.
  EXPECT_TRUE(syntax.error().display().starts_with(root_ / "syntax.json: "));

  EXPECT_EQ(read_json<Sample>(file::posix_file_system(), root_ / "type.json").error().display(),
            root_ / "type.json: cannot read string into float64");
}

TEST_F(RecordFileTest, WriteInRefusesIdsThatAreNotOnePathElement) {
  // Each id would otherwise write outside `folder` or outside the data folder altogether, or (a
  // hidden name) write a record that no listing, purge or removal by match would ever see.
  const std::string data = root_ / "data";
  const std::string folder = data + "/p1/wiki";
  using namespace std::string_view_literals;
  // The sv suffix keeps the whole of "x\0y", three bytes; as a plain C string it would end at the
  // zero byte and become the acceptable id "x".
  for (const std::string_view id :
       {""sv, "."sv, ".."sv, "../x"sv, "a/b"sv, "../../../../outside"sv, "x\0y"sv, ".x"sv}) {
    const auto written = write_in(file::posix_file_system(), folder, id, abc());
    ASSERT_FALSE(written.has_value()) << id;
    EXPECT_TRUE(written.error().is<StoreError::Refused>()) << id;
  }
  EXPECT_EQ(write_in(file::posix_file_system(), folder, "../x", abc()).error().display(),
            "invalid id \"../x\"");
  // Not even the data folder exists after these calls, so an id is refused before any folder is
  // made.
  EXPECT_FALSE(exists(data));
  EXPECT_FALSE(exists(root_ / "outside.json"));
  EXPECT_FALSE(exists(root_ / "outside.json.tmp"));
}

TEST_F(RecordFileTest, AReaderDuringRewritesSeesOneWholeVersion) {
  // Each version has a name of another length, so a file caught half-replaced does not decode or
  // does not match its own position; a file caught missing reads as not found.
  const auto version = [](long n) {
    // The position carries the version number and the name is derived from it: n = 1 gives 7919 %
    // 4000 + 1 = 3920 letters "b", n = 2 gives 3839 letters "c". As 7919 and 4000 share no factor,
    // the 31 versions used all differ in length.
    return Sample{.id = "r",
                  .name = std::string(static_cast<std::size_t>(n * 7919 % 4'000) + 1,
                                      static_cast<char>('a' + n % 26)),
                  .position = static_cast<double>(n)};
  };
  const std::string target = root_ / "r.json";
  // Version 0 must be in place before the thread starts, or the reader could find no file for a
  // harmless reason.
  ASSERT_TRUE(write_json(file::posix_file_system(), target, version(0)).has_value());

  std::atomic<bool> writing = true;
  std::atomic<bool> reader_failed = false;
  // Not atomic: only the writer thread touches it until join, after which the main thread may read
  // it.
  std::string write_failure;
  std::thread writer([&] {
    for (long n = 1; n <= 30 && write_failure.empty() && !reader_failed; ++n) {
      if (auto written = write_json(file::posix_file_system(), target, version(n)); !written) {
        write_failure = written.error().display();
      }
    }
    // Set on failure too, since the reader's loop ends only on this flag or on a problem of its
    // own.
    writing = false;
  });
  std::string problem;
  while (writing && problem.empty()) {
    const auto record = read_json<Sample>(file::posix_file_system(), target);
    if (!record) {
      // The position read tells which version to rebuild, and the whole record must equal it.
      problem = record.error().display();
    } else if (*record != version(static_cast<long>(record->position))) {
      problem = "a mixture of two versions";
    }
  }
  // Set before join so that a writer still at work stops early instead of finishing its 30
  // versions.
  reader_failed = !problem.empty();
  writer.join();
  EXPECT_EQ(write_failure, "");
  EXPECT_EQ(problem, "");
}

TEST_F(RecordFileTest, PoliciesReadRecordsWithReadJson) {
  const std::string folder = root_ / "statuses";
  ASSERT_TRUE(write_in(file::posix_file_system(), folder, "b", Sample{.id = "b"}).has_value());
  ASSERT_TRUE(write_in(file::posix_file_system(), folder, "a", Sample{.id = "a"}).has_value());
  // Valid JSON of the wrong shape, so it parses but does not decode into a Sample.
  write_file(folder + "/c.json", "[1, 2]");

  EXPECT_EQ(records::scan_strict<Sample>(file::posix_file_system(), folder).error().display(),
            folder + "/c.json: cannot read array into struct");
  const auto skipping = records::read_skipping<Sample>(file::posix_file_system(), folder);
  ASSERT_TRUE(skipping.has_value());
  ASSERT_EQ(skipping->size(), 2u);
  // "b" was written first, yet "a" comes first in the result: the order does not follow the
  // writes.
  EXPECT_EQ((*skipping)[0].id, "a");
  EXPECT_EQ((*skipping)[1].id, "b");

  ASSERT_TRUE(
      records::remove_matching<Sample>(file::posix_file_system(), folder, [](const Sample& sample) {
        return sample.id == "b";
      }).has_value());
  EXPECT_FALSE(exists(folder + "/b.json"));
  EXPECT_TRUE(exists(folder + "/a.json"));
  // A file that does not decode neither stops the removal nor gets removed itself.
  EXPECT_TRUE(exists(folder + "/c.json"));
}

}  // namespace
}  // namespace tessel::store::fs
