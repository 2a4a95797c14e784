// A large answer's deflated form: whatever the text and however it is cut into chunks, the joined
// stream inflates (as the page's DecompressionStream does, raw deflate) to the text byte for byte,
// and ends where the stream says it ends; read as WebKit reads it while it is still deflated.
#include "shell/deflated_answer.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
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

// The scheme's stream over an answer still being deflated, read as WebKit reads it: each read
// from the callback of the last, on the main loop, which waits while the next chunk is not ready.
struct AsyncReader {
  AsyncReader(GInputStream* read_from, GMainLoop* running) : stream(read_from), loop(running) {}

  GInputStream* stream;
  GMainLoop* loop;
  std::vector<char> buffer = std::vector<char>(8192);
  std::string read;
  bool failed = false;

  void next() {
    g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                              &AsyncReader::on_read, this);
  }
  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto& reader = *static_cast<AsyncReader*>(data);
    GError* error = nullptr;
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (error != nullptr) {
      reader.failed = true;
      g_error_free(error);
    }
    if (got <= 0) {
      g_main_loop_quit(reader.loop);
      return;
    }
    reader.read.append(reader.buffer.data(), static_cast<std::size_t>(got));
    reader.next();
  }
};

TEST(DeflatedAnswer, IsReadOnTheMainLoopWhileItIsDeflated) {
  const std::string text = answer_like(60000);
  auto answer = std::make_shared<DeflatedAnswer>(text, 64 * 1024);
  GInputStream* stream = small_read_stream_new(answer);
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  AsyncReader reader(stream, loop);
  // The first read is asked before any chunk is ready: it waits rather than ending the stream.
  reader.next();
  std::jthread deflating([answer] { answer->deflate(); });
  g_main_loop_run(loop);
  deflating.join();
  EXPECT_FALSE(reader.failed);
  bool whole = false;
  EXPECT_EQ(inflate_raw(reader.read, whole), text);
  EXPECT_TRUE(whole);
  g_main_loop_unref(loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(stream);
}

}  // namespace
}  // namespace tessel::shell
