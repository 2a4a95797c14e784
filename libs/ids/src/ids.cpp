/*
 * Both kinds of id start as 16 bytes that format_uuid_v4 marks and writes as text. RandomIds gets
 * its bytes through draw, which asks the source again after an error or a short count and aborts
 * the process once kMaxDraws tries have failed, so new_id returns only after a full draw.
 * SequentialIds turns an atomic counter into bytes instead.
 */
#include "tessel/ids/ids.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessel::ids {
namespace {

// Draws tried before giving up; a failure of getrandom is rare and short-lived when it happens
// at all (an interrupting signal), so a source failing this often will not recover.
constexpr int kMaxDraws = 16;

[[noreturn]] void stop_without_randomness(const char* cause) {
  std::fprintf(stderr,
               "tessel: cannot make a new id: the system's secure random source failed (%s)\n",
               cause);
  std::fflush(stderr);
  std::abort();
}

void draw(RandomSource source, std::uint8_t (&bytes)[16]) {
  const char* cause = "";
  for (int attempt = 0; attempt < kMaxDraws; ++attempt) {
    errno = 0;
    const long count = source(bytes, sizeof bytes);
    // A short draw is discarded whole: the next try asks for all 16 bytes again.
    if (count == static_cast<long>(sizeof bytes)) return;
    cause = count < 0 ? std::strerror(errno) : "it gave fewer bytes than asked for";
  }
  stop_without_randomness(cause);
}

}  // namespace

long system_random_bytes(void* buffer, std::size_t length) {
  return static_cast<long>(getrandom(buffer, length, 0));
}

std::string format_uuid_v4(const std::uint8_t (&bytes)[16]) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint8_t marked[16];
  std::memcpy(marked, bytes, sizeof marked);
  // Byte 6 keeps its low four bits and byte 8 its low six, so 0xff becomes 0x4f and 0xbf.
  marked[6] = static_cast<std::uint8_t>((marked[6] & 0x0F) | 0x40);
  marked[8] = static_cast<std::uint8_t>((marked[8] & 0x3F) | 0x80);
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[marked[i] >> 4];
    text += kHex[marked[i] & 0x0F];
  }
  return text;
}

std::string RandomIds::new_id() {
  std::uint8_t bytes[16];
  draw(source_, bytes);
  return format_uuid_v4(bytes);
}

std::string SequentialIds::new_id() {
  const std::uint64_t number = next_.fetch_add(1, std::memory_order_relaxed);
  std::uint8_t bytes[16] = {};
  // Bytes 8 to 15 take the number with its lowest byte last; the variant bits then replace its top
  // two bits, so ids stay distinct below 2^62.
  for (int i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(number >> (8 * i));
  return format_uuid_v4(bytes);
}

}  // namespace tessel::ids
