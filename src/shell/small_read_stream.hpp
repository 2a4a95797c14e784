// A stream over bytes held in memory that gives at most a set number of bytes per read. WebKit
// reads a response of the app's scheme 8 KiB at a time and hands each read to the web process as
// one message; a message over 4 KiB travels through a shared memory file of its own (created,
// mapped, copied, unmapped on both sides), which for a large answer costs far more than the bytes
// themselves. Reads a little under 4 KiB keep each message within the socket's own buffer: a
// large answer fetched so takes about what a Blob fetch of its bytes takes in the page, where
// WebKit's own 8 KiB reads (a plain memory stream) take about twice that.
//
// The bytes may still be coming as the stream is read (ComingBytes): a read then waits for them
// without holding the main loop, which goes on until the bytes' producer says more are there.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <memory>

namespace tessel::shell {

// The most a read of a scheme response gives: with the message's own header (between 64 and 128
// bytes in WebKitGTK 2.50) it stays within the 4 KiB that WebKit's messages carry inline, with room
// to spare should the header grow.
inline constexpr std::size_t kSchemeReadSize = 4096 - 256;

// Bytes that come in order while they are read, by one reader.
class ComingBytes {
 public:
  // What give() answers when the bytes after those given have not come yet.
  static constexpr gssize kNotYet = -2;

  virtual ~ComingBytes() = default;
  // Copies into `buffer` at most `count` of the bytes that follow the first `given`: how many, 0
  // once every byte has been given, kNotYet when the next have not come yet, or -1 with `error`
  // set when they never will. Called by the reader's thread while the bytes come on others.
  virtual gssize give(std::size_t given, void* buffer, std::size_t count, GError** error) = 0;
  // Returns once give() would answer anything but kNotYet for `given`.
  virtual void wait(std::size_t given) = 0;
  // From now on, `context` is woken each time more bytes come or they end. One context at a time.
  virtual void wake_on_more(GMainContext* context) = 0;
};

// A new stream over `bytes` (one reference is taken), readable at once, giving at most
// `read_size` bytes per read. Pollable, so that an asynchronous read needs no thread.
[[nodiscard]] GInputStream* small_read_stream_new(GBytes* bytes,
                                                  std::size_t read_size = kSchemeReadSize);

// A new stream over `bytes`, which may still be coming, giving at most `read_size` bytes per read.
// Pollable: an asynchronous read that finds nothing there yet waits on the main loop of its
// context, which the bytes wake.
[[nodiscard]] GInputStream* small_read_stream_new(std::shared_ptr<ComingBytes> bytes,
                                                  std::size_t read_size = kSchemeReadSize);

}  // namespace tessel::shell
