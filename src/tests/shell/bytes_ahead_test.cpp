// The bytes a page sends ahead of a call: texts of one character a byte, decoded piece by piece
// and held once under the call's number, within their bounds.
#include "shell/bytes_ahead.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessel::shell {
namespace {

// The UTF-8 of the text that stands for `bytes`, one character a byte.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
    } else {
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

TEST(BytesAhead, PiecesComeTogetherUnderTheirCallAndAreTakenOnce) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  BytesAhead held;
  ASSERT_TRUE(held.append(7, as_text({all.begin(), all.begin() + 100}), all.size()));
  ASSERT_TRUE(held.append(8, as_text({1, 2}), 2));
  ASSERT_TRUE(held.append(7, as_text({all.begin() + 100, all.end()}), all.size()));
  EXPECT_EQ(held.take(7), all);
  EXPECT_EQ(held.take(7), std::nullopt);
  EXPECT_EQ(held.take(8), (std::vector<std::uint8_t>{1, 2}));
  ASSERT_TRUE(held.append(9, "", 0));
  EXPECT_EQ(held.take(9), std::vector<std::uint8_t>());
}

TEST(BytesAhead, ATextThatStandsForNoBytesIsRefusedAndItsCallsBytesLetGo) {
  for (const std::string& piece :
       {std::string("\u0100"), std::string("\xC3"), std::string("\xC3(", 2), std::string("\xFF"),
        std::string("ok\u20ac")}) {
    BytesAhead held;
    ASSERT_TRUE(held.append(1, "ab", 4));
    EXPECT_EQ(held.append(1, piece, 4),
              std::unexpected("the bytes of a call travel as text of one character a byte"));
    EXPECT_EQ(held.take(1), std::nullopt);
  }
}

TEST(BytesAhead, TheBoundsOfWhatIsHeld) {
  BytesAhead held;
  const std::string too_many =
      "the bytes sent for a call are more than " + std::to_string(kMostBytesAhead) + " bytes";
  EXPECT_EQ(held.append(1, "a", kMostBytesAhead + 1), std::unexpected(too_many));
  for (std::uint64_t id = 1; id <= kMostCallsAhead; ++id) ASSERT_TRUE(held.append(id, "a", 1));
  EXPECT_FALSE(held.append(kMostCallsAhead + 1, "a", 1));
  held.clear();
  EXPECT_EQ(held.take(1), std::nullopt);
  EXPECT_TRUE(held.append(kMostCallsAhead + 1, "a", 1));
}

}  // namespace
}  // namespace tessel::shell
