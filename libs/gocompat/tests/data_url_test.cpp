/*
 * Checks base64 against known encodings and data_url against whole expected strings, including
 * empty input and bytes that are not text.
 */
#include "tessel/gocompat/data_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessel::gocompat::data_url {
namespace {

using namespace std::string_literals;

TEST(Base64, EncodesWithTheStandardAlphabetAndPadding) {
  // The s suffix keeps the zero bytes, since a plain literal would end at the first one. The bytes
  // FB FF BF split into the six-bit values 62, 63, 62, 63, which gives "+/+/".
  const std::vector<std::pair<std::string, std::string_view>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff", "/w=="},
      {"\xfb\xff\xbf", "+/+/"},
      {"\0\0\0"s, "AAAA"},
      {"\0"s, "AA=="},
  };
  for (const auto& [data, encoded] : cases) EXPECT_EQ(base64(data), encoded) << encoded;
}

TEST(Base64, EveryByteValueRoundsTheAlphabet) {
  std::string data;
  for (int byte = 0; byte < 256; ++byte) data += static_cast<char>(byte);
  const std::string encoded = base64(data);
  // 256 bytes are 85 groups of three and one byte over, so 86 groups of four characters.
  EXPECT_EQ(encoded.size(), 344u);
  EXPECT_EQ(encoded.substr(0, 16), "AAECAwQFBgcICQoL");
  EXPECT_EQ(encoded.substr(encoded.size() - 8), "/P3+/w==");
  EXPECT_EQ(encoded.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
}

TEST(DataUrl, PrefixesTheMediaTypeAsGiven) {
  EXPECT_EQ(data_url("image/png", "abc"), "data:image/png;base64,YWJj");
  EXPECT_EQ(data_url("image/png", "\xff"), "data:image/png;base64,/w==");
  EXPECT_EQ(data_url("image/png", ""), "data:image/png;base64,");
  // The media type is copied without changing case or spaces, and an empty one still leaves
  // ";base64,".
  EXPECT_EQ(data_url("Text/Plain; charset=utf-8", "hi"),
            "data:Text/Plain; charset=utf-8;base64,aGk=");
  EXPECT_EQ(data_url("", "hi"), "data:;base64,aGk=");
}

}  // namespace
}  // namespace tessel::gocompat::data_url
