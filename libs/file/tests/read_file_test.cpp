// Reading a whole file on the real file system: every byte, whatever its size against the size its
// status gave and against the limit, and nothing over the limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tessel/file/file_system.hpp"
#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::file {
namespace {

using test_support::TempFolder;
using test_support::write_file;

// A text of `size` bytes that differs from place to place, so that a piece read twice or left out
// shows.
std::string text_of(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t at = 0; at < size; ++at)
    text[at] = static_cast<char>('a' + (at * 7 + at / 251) % 26);
  return text;
}

TEST(ReadFile, GivesEveryByteUpToTheLimitAndRefusesMore) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t max_bytes;
    bool too_large;
  };
  const Case cases[] = {
      {"empty", 0, 16, false},
      {"one byte", 1, 1, false},
      {"exactly the limit", 4096, 4096, false},
      {"one byte over the limit", 4097, 4096, true},
      {"several reads long", 300 * 1024 + 5, 1 << 20, false},
      {"any size allowed", 70 * 1024, SIZE_MAX, false},
  };
  TempFolder folder;
  for (const Case& one : cases) {
    const std::string path = folder.path() + "/record.json";
    const std::string text = text_of(one.size);
    write_file(path, text);
    const auto read = posix_file_system().read_file(path, one.max_bytes);
    if (one.too_large) {
      ASSERT_FALSE(read.has_value()) << one.name;
      EXPECT_TRUE(read.error().is_too_large()) << one.name;
    } else {
      ASSERT_TRUE(read.has_value()) << one.name;
      EXPECT_EQ(*read, text) << one.name;
    }
  }
}

// A file whose status gives no size (as the kernel's own files do) is read whole all the same,
// and judged against the limit by what it holds.
TEST(ReadFile, ReadsAFileWhoseStatusGivesNoSizeByWhatItHolds) {
  const auto read = posix_file_system().read_file("/proc/self/status", 1 << 20);
  ASSERT_TRUE(read.has_value());
  EXPECT_NE(read->find("Name:"), std::string::npos);
  EXPECT_EQ(read->back(), '\n');
  const auto too_large = posix_file_system().read_file("/proc/self/status", 8);
  ASSERT_FALSE(too_large.has_value());
  EXPECT_TRUE(too_large.error().is_too_large());
}

}  // namespace
}  // namespace tessel::file
