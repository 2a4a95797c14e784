// A large answer travels to the page as raw deflate (RFC 1951) of its text, and the page's answer
// reader inflates it as it comes (DecompressionStream, "deflate-raw"). Each read of a scheme
// response crosses to the web process as a message of its own, a few KiB at most (see
// small_read_stream.hpp), so the transport's time follows the number of bytes carried: a task list
// of 78 MB took 1.4 s to cross, where its deflated form is about a quarter of that.
//
// The text is deflated at the fastest level, in chunks taken in order by a few threads, and the
// page reads each chunk as soon as it and those before it are ready, so that the first elements
// reach the page while the rest is still being deflated. A long list's text is not even held
// whole: each chunk is one run of it (AnswerRuns), written by the thread that deflates it. Each
// chunk but the last ends on a byte boundary with an empty stored block and no final bit, so the
// chunks joined are one stream that inflates to the text, byte for byte.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/small_read_stream.hpp"

namespace tessel::shell {

// The text each chunk deflates: small enough that the first comes within a few ms, large enough
// that starting a chunk costs nothing beside deflating it.
inline constexpr std::size_t kDeflatedChunk = std::size_t{1} << 20;

class DeflatedAnswer final : public ComingBytes {
 public:
  // Gives chunk `chunk`'s text, written in `scratch` (its own for each thread) or held elsewhere,
  // or none when it cannot be written (the stream then ends with an error).
  using ChunkText =
      std::function<std::optional<std::string_view>(std::size_t chunk, std::string& scratch)>;

  explicit DeflatedAnswer(std::string text, std::size_t chunk_size = kDeflatedChunk);
  // The text of `chunks` chunks, each given by `text` while deflate() runs, and never after.
  DeflatedAnswer(std::size_t chunks, ChunkText text);
  DeflatedAnswer(const DeflatedAnswer&) = delete;
  DeflatedAnswer& operator=(const DeflatedAnswer&) = delete;
  ~DeflatedAnswer() override;

  // Deflates every chunk, on the calling thread and a few others, each given to the reader as
  // soon as those before it are; returns once all are, and lets the text go. Called once, on any
  // thread. A chunk that cannot be written or deflated (the memory ran out) ends the stream with
  // an error.
  void deflate();

  gssize give(std::size_t given, void* buffer, std::size_t count, GError** error) override;
  void wait(std::size_t given) override;
  void wake_on_more(GMainContext* context) override;

 private:
  // Whether give() would answer now; under the lock.
  [[nodiscard]] bool answers_locked(std::size_t given);
  void publish(std::size_t chunk, std::string deflated);
  void fail();
  // Lets go of `lock` (held on mutex_), then wakes the reader, waiting or on its main loop.
  void tell_reader(std::unique_lock<std::mutex> lock);

  std::string text_;
  std::size_t chunks_;
  ChunkText chunk_text_;

  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<std::string> deflated_;
  std::vector<bool> done_;
  // The chunks ready in order from the first, and the bytes before the one being read.
  std::size_t ready_ = 0;
  std::size_t reading_ = 0;
  std::size_t before_reading_ = 0;
  bool failed_ = false;
  GMainContext* wake_ = nullptr;
};

// The whole raw deflate stream of `text`, in chunks of `chunk_size`: what the page inflates.
[[nodiscard]] std::string deflate_raw(std::string_view text,
                                      std::size_t chunk_size = kDeflatedChunk);

}  // namespace tessel::shell
