// A large answer's deflated form: whatever the text and however it is cut into chunks, the joined
// stream inflates (as the page's DecompressionStream does, raw deflate) to the text byte for byte,
// and ends where the stream says it ends.
#include "shell/deflated_answer.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::shell {
namespace {

// Inflates `stream` as raw deflate; whether it ended exactly at its last byte is set in `whole`.
std::string inflate_raw(const std::string& stream, bool& whole) {
  z_stream inflating{};
  EXPECT_EQ(inflateInit2(&inflating, -MAX_WBITS), Z_OK);
  inflating.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflating.avail_in = static_cast<uInt>(stream.size());
  std::string text;
  int result = Z_OK;
  while (result == Z_OK) {
    char buffer[64 * 1024];
    inflating.next_out = reinterpret_cast<Bytef*>(buffer);
    inflating.avail_out = sizeof buffer;
    result = inflate(&inflating, Z_NO_FLUSH);
    text.append(buffer, sizeof buffer - inflating.avail_out);
    if (result == Z_BUF_ERROR && inflating.avail_in == 0) break;
  }
  whole = result == Z_STREAM_END && inflating.avail_in == 0;
  inflateEnd(&inflating);
  return text;
}

std::string answer_like(std::size_t tasks) {
  std::string text = "[";
  for (std::size_t task = 0; task < tasks; ++task) {
    if (task > 0) text += ',';
    text += "{\"id\":\"" + std::to_string(task * 2654435761U) + "\",\"title\":\"Order timber " +
            std::to_string(task) + " caf\xC3\xA9\",\"position\":" + std::to_string(task) + "}";
  }
  return text + "]";
}

TEST(DeflatedAnswer, InflatesToTheTextWhateverItsChunks) {
  std::string noise(300 * 1024, '\0');
  unsigned state = 7;
  for (char& byte : noise) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<char>(state >> 24);
  }
  const std::vector<std::string> texts = {
      "", "[]", std::string(1, '\0'), answer_like(3), answer_like(20000), noise};
  for (const std::string& text : texts) {
    std::vector<std::size_t> chunk_sizes = {text.size() / 5 + 1, text.size() / 3 + 1, text.size(),
                                            kDeflatedChunk};
    if (text.size() < 1000) chunk_sizes.push_back(1);
    for (const std::size_t chunk_size : chunk_sizes) {
      const std::string stream = deflate_raw(text, chunk_size);
      bool whole = false;
      EXPECT_EQ(inflate_raw(stream, whole), text)
          << text.size() << " bytes in chunks of " << chunk_size;
      EXPECT_TRUE(whole) << text.size() << " bytes in chunks of " << chunk_size;
    }
  }
  const std::string long_answer = answer_like(20000);
  EXPECT_LT(deflate_raw(long_answer).size() * 3, long_answer.size())
      << "an answer's repeated keys deflate to well under its size";
}

// Given a chunk at a time, as a long list's runs are written: the stream inflates to the chunks
// joined; a chunk that cannot be written ends the stream with an error, not a shorter text.
TEST(DeflatedAnswer, InflatesToChunksWrittenAsTheyAreDeflated) {
  const std::string text = answer_like(30000);
  const std::size_t chunks = 7;
  const auto chunk_of = [&](std::size_t chunk) {
    return text.substr(text.size() * chunk / chunks,
                       text.size() * (chunk + 1) / chunks - text.size() * chunk / chunks);
  };
  const auto read_all = [](DeflatedAnswer& answer, bool& failed) {
    std::string stream;
    char buffer[16 * 1024];
    for (;;) {
      answer.wait(stream.size());
      GError* error = nullptr;
      const gssize got = answer.give(stream.size(), buffer, sizeof buffer, &error);
      failed = got < 0;
      if (error != nullptr) g_error_free(error);
      if (got <= 0) return stream;
      stream.append(buffer, static_cast<std::size_t>(got));
    }
  };
  DeflatedAnswer written(chunks, [&](std::size_t chunk, std::string& scratch) {
    scratch += chunk_of(chunk);
    return std::optional<std::string_view>(scratch);
  });
  written.deflate();
  bool failed = true;
  bool whole = false;
  EXPECT_EQ(inflate_raw(read_all(written, failed), whole), text);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(whole);

  DeflatedAnswer failing(chunks, [&](std::size_t chunk, std::string& scratch) {
    if (chunk == 4) return std::optional<std::string_view>();
    scratch += chunk_of(chunk);
    return std::optional<std::string_view>(scratch);
  });
  failing.deflate();
  read_all(failing, failed);
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace tessel::shell
