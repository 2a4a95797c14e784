#include "tessel/ids/ids.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace tessel::ids {
namespace {

// Whether `id` is a version 4 UUID in lower-case canonical form.
bool is_uuid_v4(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // The loop has already ruled out a NUL at index 19, which strchr would otherwise find as the end
  // of "89ab".
  return id[14] == '4' && std::strchr("89ab", id[19]) != nullptr;
}

TEST(RandomIdsTest, GivesDistinctVersion4Uuids) {
  RandomIds ids;
  std::set<std::string> seen;
  for (int i = 0; i < 20'000; ++i) {
    const std::string id = ids.new_id();
    ASSERT_TRUE(is_uuid_v4(id)) << id;
    ASSERT_TRUE(seen.insert(id).second) << "repeated id " << id;
  }
}

TEST(FormatUuidV4Test, SetsVersionAndVariantBits) {
  const std::uint8_t ones[16] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  // Bytes 6 and 8 have a zero upper half, so the marking shows: 0x06 becomes 0x46 and 0x08 becomes
  // 0x88.
  const std::uint8_t counting[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x06, 0x77,
                                     0x08, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(format_uuid_v4(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(format_uuid_v4(counting), "00112233-4455-4677-8899-aabbccddeeff");
}

// A random source that fails a set number of times before it works.
int failures_left = 0;
long flaky_source(void* buffer, std::size_t length) {
  if (failures_left > 0) {
    --failures_left;
    errno = EINTR;
    return -1;
  }
  std::memset(buffer, 0x5a, length);
  return static_cast<long>(length);
}

long broken_source(void*, std::size_t) {
  errno = ENOSYS;
  return -1;
}

// Reports 8 of 16 bytes, a count that is not negative, so the message names the short read rather
// than an errno text.
long short_source(void* buffer, std::size_t length) {
  std::memset(buffer, 0, length);
  return static_cast<long>(length / 2);
}

TEST(RandomIdsTest, RetriesAFailingSource) {
  // Three failures stay below kMaxDraws, so the fourth draw succeeds; of its 0x5a bytes, byte 6
  // becomes 0x4a and byte 8 0x9a.
  failures_left = 3;
  RandomIds ids(flaky_source);
  EXPECT_EQ(ids.new_id(), "5a5a5a5a-5a5a-4a5a-9a5a-5a5a5a5a5a5a");
  EXPECT_EQ(failures_left, 0);
}

TEST(RandomIdsDeathTest, StopsRatherThanGiveAWeakId) {
  // This style runs the test binary afresh for each death test, instead of going on in a bare
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(RandomIds(broken_source).new_id(),
               "cannot make a new id: the system's secure random source failed");
  EXPECT_DEATH(RandomIds(short_source).new_id(), "fewer bytes than asked for");
}

TEST(SequentialIdsTest, CountsUpInUuidForm) {
  SequentialIds ids;
  EXPECT_EQ(ids.new_id(), "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(ids.new_id(), "00000000-0000-4000-8000-000000000002");
  for (int i = 0; i < 300; ++i) (void)ids.new_id();  // ids 3 to 302 are skipped
  const std::string id = ids.new_id();
  // 303 is 0x12f, which no longer fits one byte, so this also checks the order of the bytes.
  EXPECT_EQ(id, "00000000-0000-4000-8000-00000000012f");
  EXPECT_TRUE(is_uuid_v4(id));
}

}  // namespace
}  // namespace tessel::ids
