// The stream the app's scheme serves its responses from: every byte, in order, in reads no larger
// than the set size, whether read at once or the way WebKit reads it, asynchronously on the main
// loop, and whether the bytes are all there or still coming.
#include "shell/small_read_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/deflated_answer.hpp"

namespace tessel::shell {
namespace {

GBytes* bytes_of(const std::string& text) { return g_bytes_new(text.data(), text.size()); }

// A text whose every byte says where it is, so that a piece lost, repeated or moved shows.
std::string numbered_text(std::size_t size) {
  std::string text;
  for (std::size_t at = 0; text.size() < size; ++at) text += std::to_string(at) + ",";
  text.resize(size);
  return text;
}

TEST(SmallReadStream, GivesEveryByteInOrderInReadsNoLargerThanItsSize) {
  struct Case {
    std::size_t text_size;
    std::size_t read_size;
    std::size_t asked;
  };
  for (const Case& c :
       {Case{0, 3584, 8192}, Case{1, 3584, 8192}, Case{3584, 3584, 8192}, Case{3585, 3584, 8192},
        Case{100'000, 3584, 8192}, Case{100'000, 3584, 1000}, Case{10, 0, 8192}}) {
    const std::string text = numbered_text(c.text_size);
    GBytes* bytes = bytes_of(text);
    GInputStream* stream = small_read_stream_new(bytes, c.read_size);
    g_bytes_unref(bytes);
    std::string read;
    std::vector<char> buffer(c.asked);
    for (;;) {
      GError* error = nullptr;
      const gssize got = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
      ASSERT_EQ(error, nullptr);
      ASSERT_GE(got, 0);
      if (got == 0) break;
      EXPECT_LE(static_cast<std::size_t>(got), std::max<std::size_t>(c.read_size, 1));
      EXPECT_LE(static_cast<std::size_t>(got), c.asked);
      read.append(buffer.data(), static_cast<std::size_t>(got));
    }
    EXPECT_EQ(read, text) << c.text_size << " bytes read " << c.read_size << " at a time";
    g_object_unref(stream);
  }
}

// WebKit reads a response with g_input_stream_read_async, asking for the next piece from the
// callback of the last, until a read gives nothing.
struct AsyncReader {
  AsyncReader(GInputStream* read_from, GMainLoop* running) : stream(read_from), loop(running) {}

  GInputStream* stream;
  GMainLoop* loop;
  std::vector<char> buffer = std::vector<char>(8192);
  std::string read;
  std::size_t largest = 0;

  void next() {
    g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                              &AsyncReader::on_read, this);
  }
  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto& reader = *static_cast<AsyncReader*>(data);
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    if (got <= 0) {
      g_main_loop_quit(reader.loop);
      return;
    }
    reader.largest = std::max(reader.largest, static_cast<std::size_t>(got));
    reader.read.append(reader.buffer.data(), static_cast<std::size_t>(got));
    reader.next();
  }
};

TEST(SmallReadStream, IsReadAsynchronouslyOnTheMainLoopWithoutAThread) {
  const std::string text = numbered_text(50'000) + "\xC3\xA9\xE2\x9C\x93";
  GBytes* bytes = bytes_of(text);
  GInputStream* stream = small_read_stream_new(bytes);
  g_bytes_unref(bytes);
  ASSERT_TRUE(G_IS_POLLABLE_INPUT_STREAM(stream));
  EXPECT_TRUE(g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream)))
      << "a stream that cannot poll is read on a thread of GLib's pool, a hop per piece";
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  AsyncReader reader(stream, loop);
  reader.next();
  g_main_loop_run(loop);
  EXPECT_EQ(reader.read, text);
  EXPECT_EQ(reader.largest, kSchemeReadSize);
  g_main_loop_unref(loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(stream);
}

// Bytes still coming as the stream is read (an answer being deflated on another thread): a read
// that finds nothing there yet waits on the main loop until the bytes wake it, and the stream
// ends only after the last of them.
TEST(SmallReadStream, WaitsOnTheMainLoopForBytesStillComing) {
  std::string text;
  for (int task = 0; text.size() < 1'000'000; ++task) {
    text += "{\"id\":" + std::to_string(task) + ",\"title\":\"Order timber\"},";
  }
  auto answer = std::make_shared<DeflatedAnswer>(text, 64 * 1024);
  GInputStream* stream = small_read_stream_new(answer);
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  AsyncReader reader(stream, loop);
  reader.next();
  std::jthread deflating([answer] { answer->deflate(); });
  g_main_loop_run(loop);
  deflating.join();
  EXPECT_EQ(reader.read, deflate_raw(text, 64 * 1024));
  g_main_loop_unref(loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(stream);
}

}  // namespace
}  // namespace tessel::shell
