/*
 * Compresses a text on several threads while a reader takes the result in order. The workers of
 * deflate() draw chunk numbers from a shared counter, compress each chunk and publish it, and
 * ready_ advances only over an unbroken run of finished chunks. The reader passes the number of
 * bytes it already holds to give() or wait(), and answers_locked turns that number into a place
 * among the chunks. The progress both sides share is guarded by mutex_, and tell_reader wakes the
 * reader through the condition variable and the main context.
 */
#include "shell/deflated_answer.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "tessel/base/parts.hpp"

namespace tessel::shell {
namespace {

// Deflates `text` as one chunk of a stream: finished when `last`, otherwise flushed to a byte
// boundary and left open for the next chunk. Throws std::bad_alloc when the memory runs out.
std::string deflate_chunk(std::string_view text, bool last) {
  // Negative window bits ask zlib for raw deflate, without a header or checksum that would break
  // up the joined stream. Each chunk has a fresh z_stream, so it refers back to nothing in earlier
  // chunks and can be compressed in any order.
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  std::string out;
  try {
    // A flush adds a few bytes beyond the bound; a longer output grows the string.
    out.resize(deflateBound(&stream, static_cast<uLong>(text.size())) + 64);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT_MAX));
    std::size_t offered = 0;
    for (;;) {
      if (stream.avail_in == 0 && offered < text.size()) {
        // avail_in is a uInt, so a text beyond UINT_MAX bytes is offered in pieces, and the flush
        // or finish is asked for only once the last piece has been offered.
        const std::size_t chunk = std::min<std::size_t>(text.size() - offered, UINT_MAX);
        // zlib's input pointer is not const, but deflate only reads through it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + offered));
        stream.avail_in = static_cast<uInt>(chunk);
        offered += chunk;
      }
      const bool all_offered = offered == text.size();
      const int flush = !all_offered ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      if (stream.avail_out == 0) {
        // Growing the string may move its bytes, so the length written is taken first and next_out
        // is set again from it.
        const std::size_t written = reinterpret_cast<char*>(stream.next_out) - out.data();
        out.resize(std::max(out.size(), written) * 2);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - written, UINT_MAX));
      }
      const int result = deflate(&stream, flush);
      if (result == Z_STREAM_END) break;
      // Z_BUF_ERROR says only that this call could make no progress, so the loop goes on and gives
      // more room if the output is full.
      if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
      // A flush is complete once deflate leaves room in the output with nothing left to take.
      if (flush == Z_SYNC_FLUSH && stream.avail_in == 0 && stream.avail_out > 0) break;
    }
    out.resize(reinterpret_cast<char*>(stream.next_out) - out.data());
  } catch (...) {
    deflateEnd(&stream);
    throw;
  }
  deflateEnd(&stream);
  return out;
}

// How many chunks of `chunk_size` bytes a text of `size` bytes is cut into: at least one.
std::size_t chunks_of(std::size_t size, std::size_t chunk_size) {
  // Rounds up: 10 bytes in chunks of 4 give 13 / 4 = 3. An empty text gives 0, raised to 1 because
  // the stream still needs its final block.
  return std::max<std::size_t>((size + chunk_size - 1) / chunk_size, 1);
}

}  // namespace

DeflatedAnswer::DeflatedAnswer(std::string text, std::size_t chunk_size)
    : DeflatedAnswer(chunks_of(text.size(), std::max<std::size_t>(chunk_size, 1)), nullptr) {
  text_ = std::move(text);
  const std::size_t size = std::max<std::size_t>(chunk_size, 1);
  // Capturing this holds because the object can be neither copied nor moved. The last chunk takes
  // what is left: 10 bytes in fours give 4, 4 and 2.
  chunk_text_ = [this, size](std::size_t chunk, std::string&) {
    return std::optional(std::string_view(text_).substr(chunk * size, size));
  };
}

// deflated_ and done_ are sized from chunks_, so chunks_ must stay declared before them.
DeflatedAnswer::DeflatedAnswer(std::size_t chunks, ChunkText text)
    : chunks_(std::max<std::size_t>(chunks, 1)),
      chunk_text_(std::move(text)),
      deflated_(chunks_),
      done_(chunks_, false) {}

DeflatedAnswer::~DeflatedAnswer() {
  if (wake_ != nullptr) g_main_context_unref(wake_);
}

void DeflatedAnswer::deflate() {
  std::atomic<std::size_t> next{0};
  const std::size_t threads = base::work_threads(chunks_, 2);
  base::run_in_parts(threads, [&](std::size_t) {
    std::string scratch;
    // The atomic increment gives each chunk number to one worker only. A worker that fails stops,
    // while the others go on taking chunks.
    for (std::size_t chunk = next++; chunk < chunks_; chunk = next++) {
      std::string deflated;
      try {
        scratch.clear();
        const std::optional<std::string_view> text = chunk_text_(chunk, scratch);
        if (!text) {
          fail();
          return;
        }
        deflated = deflate_chunk(*text, chunk + 1 == chunks_);
      } catch (const std::bad_alloc&) {
        fail();
        return;
      }
      publish(chunk, std::move(deflated));
    }
  });
  // Dropping the function also frees what it captured. A second deflate() would find it empty,
  // which is why there may be only one.
  chunk_text_ = nullptr;
  std::string().swap(text_);
}

// Chunks may finish out of order. With ready_ at 1, finishing chunk 2 only marks it done;
// finishing chunk 1 then moves ready_ to 3 and wakes the reader once for both.
void DeflatedAnswer::publish(std::size_t chunk, std::string deflated) {
  std::unique_lock lock(mutex_);
  deflated_[chunk] = std::move(deflated);
  done_[chunk] = true;
  const std::size_t was_ready = ready_;
  while (ready_ < chunks_ && done_[ready_]) ++ready_;
  if (ready_ != was_ready) tell_reader(std::move(lock));
}

// A failed chunk is never marked done, so ready_ stops before it. The reader still gets the chunks
// ahead of it, and only then the error.
void DeflatedAnswer::fail() {
  std::unique_lock lock(mutex_);
  failed_ = true;
  tell_reader(std::move(lock));
}

void DeflatedAnswer::tell_reader(std::unique_lock<std::mutex> lock) {
  // Takes its own reference under the lock, since wake_on_more may release wake_ as soon as the
  // lock is gone.
  GMainContext* wake = wake_ != nullptr ? g_main_context_ref(wake_) : nullptr;
  lock.unlock();
  more_.notify_all();
  if (wake != nullptr) {
    g_main_context_wakeup(wake);
    g_main_context_unref(wake);
  }
}

// Changes state as well as answering: chunks are freed as `given` passes them, so `given` must not
// go down between calls. With chunks of 100 and 50 bytes, a `given` of 100 frees the first and
// sets before_reading_ to 100, so reading resumes at offset 0 of the second.
bool DeflatedAnswer::answers_locked(std::size_t given) {
  // Moves on past the chunks read whole, letting each go.
  while (reading_ < ready_ && given >= before_reading_ + deflated_[reading_].size()) {
    before_reading_ += deflated_[reading_].size();
    std::string().swap(deflated_[reading_]);
    ++reading_;
  }
  return reading_ < ready_ || reading_ == chunks_ || failed_;
}

gssize DeflatedAnswer::give(std::size_t given, void* buffer, std::size_t count, GError** error) {
  const std::lock_guard lock(mutex_);
  if (!answers_locked(given)) return kNotYet;
  if (reading_ == chunks_) return 0;
  // Something can be answered, yet the end is not reached and no chunk is ready, so failed_ must
  // be set.
  if (reading_ >= ready_) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED,
                        "there was not enough memory to hand the answer to the page");
    return -1;
  }
  const std::string& chunk = deflated_[reading_];
  const std::size_t at = given - before_reading_;
  // One call stays within one chunk, so it may give less than `count` while more is ready.
  const std::size_t length = std::min(count, chunk.size() - at);
  if (length > 0) std::memcpy(buffer, chunk.data() + at, length);
  return static_cast<gssize>(length);
}

void DeflatedAnswer::wait(std::size_t given) {
  std::unique_lock lock(mutex_);
  more_.wait(lock, [&] { return answers_locked(given); });
}

void DeflatedAnswer::wake_on_more(GMainContext* context) {
  const std::lock_guard lock(mutex_);
  // Also keeps the release below from dropping the last reference to the very context about to be
  // kept.
  if (context == wake_) return;
  if (wake_ != nullptr) g_main_context_unref(wake_);
  wake_ = context != nullptr ? g_main_context_ref(context) : nullptr;
}

std::string deflate_raw(std::string_view text, std::size_t chunk_size) {
  DeflatedAnswer answer{std::string(text), chunk_size};
  answer.deflate();
  std::string stream;
  char buffer[64 * 1024];
  for (;;) {
    GError* error = nullptr;
    // No wait is needed: once deflate() has returned, every chunk is ready or failed_ is set, so
    // give() does not answer kNotYet here.
    const gssize got = answer.give(stream.size(), buffer, sizeof buffer, &error);
    if (got < 0) {
      if (error != nullptr) g_error_free(error);
      throw std::bad_alloc();
    }
    if (got == 0) return stream;
    stream.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace tessel::shell
