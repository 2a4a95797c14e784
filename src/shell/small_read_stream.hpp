// A stream over bytes held in memory that gives at most a set number of bytes per read. WebKit
// reads a response of the app's scheme 8 KiB at a time and hands each read to the web process as
// one message; a message over 4 KiB travels through a shared memory file of its own (created,
// mapped, copied, unmapped on both sides), which for a large answer costs far more than the bytes
// themselves. Reads a little under 4 KiB keep each message within the socket's own buffer: a
// large answer fetched so takes about what a Blob fetch of its bytes takes in the page, where
// WebKit's own 8 KiB reads (a plain memory stream) take about twice that.
#pragma once

#include <gio/gio.h>

#include <cstddef>

namespace tessel::shell {

// The most a read of a scheme response gives: with the message's own header (between 64 and 128
// bytes in WebKitGTK 2.50) it stays within the 4 KiB that WebKit's messages carry inline, with room
// to spare should the header grow.
inline constexpr std::size_t kSchemeReadSize = 4096 - 256;

// A new stream over `bytes` (one reference is taken), readable at once, giving at most
// `read_size` bytes per read. Pollable, so that an asynchronous read needs no thread.
[[nodiscard]] GInputStream* small_read_stream_new(GBytes* bytes,
                                                  std::size_t read_size = kSchemeReadSize);

}  // namespace tessel::shell
