// Finding the end of a run of ordinary bytes several bytes at a time: the scanner's strings and
// indentation and the writer's strings are mostly long runs that need no byte-by-byte decision.
// Sixteen bytes at a time with SSE2 (which every x86-64 processor has), eight at a time in a
// machine word elsewhere, and byte by byte at the end of the input.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessel::gocompat::json::byte_runs {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
inline constexpr bool kWordAtATime = std::endian::native == std::endian::little;

// For the eight bytes of a little-endian word: the high bit of every byte equal to `byte`. The
// lowest set bit is exact; a higher one may also mark the byte just above a match.
inline std::uint64_t equal_bytes(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighBits;
}

// The same for every byte below 0x20.
inline std::uint64_t control_bytes(std::uint64_t word) {
  return (word - kOnes * 0x20) & ~word & kHighBits;
}

// Returns the index of the first byte that a mask of high bits marks.
inline std::size_t first_marked(std::uint64_t mask) {
  return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

inline std::uint64_t load_word(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

#if defined(__SSE2__)
inline __m128i load_16(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A 16-bit mask of the bytes below 0x20.
inline unsigned control_bytes_16(__m128i bytes) {
  const __m128i limit = _mm_set1_epi8(0x1F);
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, limit), limit)));
}

inline unsigned equal_bytes_16(__m128i bytes, char byte) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
}
#endif

// Returns the first position from `at` on, before `end`, of a quotation mark, a backslash or a
// byte below 0x20, or `end`; sets `non_ascii` when a byte from 0x80 up lies before it.
[[gnu::always_inline]] inline std::size_t find_string_stop(const unsigned char* data,
                                                           std::size_t at, std::size_t end,
                                                           bool& non_ascii) {
#if defined(__SSE2__)
  while (at + 16 <= end) {
    const __m128i bytes = load_16(data + at);
    const unsigned stops =
        equal_bytes_16(bytes, '"') | equal_bytes_16(bytes, '\\') | control_bytes_16(bytes);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (stops != 0) {
      const int run = std::countr_zero(stops);
      non_ascii |= (high & ((1u << run) - 1)) != 0;
      return at + static_cast<std::size_t>(run);
    }
    non_ascii |= high != 0;
    at += 16;
  }
#endif
  if constexpr (kWordAtATime) {
    while (at + 8 <= end) {
      const std::uint64_t word = load_word(data + at);
      const std::uint64_t stops =
          equal_bytes(word, '"') | equal_bytes(word, '\\') | control_bytes(word);
      if (stops != 0) {
        const std::size_t run = first_marked(stops);
        const std::uint64_t passed = run == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - 8 * run));
        non_ascii |= (passed & kHighBits) != 0;
        return at + run;
      }
      non_ascii |= (word & kHighBits) != 0;
      at += 8;
    }
  }
  for (; at < end; ++at) {
    const unsigned char c = data[at];
    if (c == '"' || c == '\\' || c < 0x20) break;
    non_ascii |= c >= 0x80;
  }
  return at;
}

// Returns the first position from `at` on, before `end`, whose byte is not a space, or `end`.
inline std::size_t find_non_space(const unsigned char* data, std::size_t at, std::size_t end) {
#if defined(__SSE2__)
  while (at + 16 <= end) {
    const unsigned others = ~equal_bytes_16(load_16(data + at), ' ') & 0xFFFFu;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
    at += 16;
  }
#endif
  if constexpr (kWordAtATime) {
    while (at + 8 <= end) {
      // The lowest set bit of the difference from eight spaces lies in the first other byte.
      const std::uint64_t others = load_word(data + at) ^ (kOnes * ' ');
      if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others)) / 8;
      at += 8;
    }
  }
  while (at < end && data[at] == ' ') ++at;
  return at;
}

// The bytes find_to_examine stops at, looked up one at a time where fewer than a run are left
// (short strings such as member keys are all tail).
constexpr std::array<bool, 256> make_to_examine() {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\' || byte == '&' ||
                  byte == '<' || byte == '>';
  }
  return table;
}
inline constexpr std::array<bool, 256> kToExamine = make_to_examine();

#if defined(__SSE2__)
// A 16-bit mask of the bytes of `bytes` that find_to_examine stops at.
inline unsigned to_examine_16(__m128i bytes) {
  return equal_bytes_16(bytes, '"') | equal_bytes_16(bytes, '\\') | equal_bytes_16(bytes, '&') |
         equal_bytes_16(bytes, '<') | equal_bytes_16(bytes, '>') | control_bytes_16(bytes) |
         static_cast<unsigned>(_mm_movemask_epi8(bytes));
}
#endif

// The same for the eight bytes of a little-endian word, as equal_bytes marks them.
inline std::uint64_t to_examine_word(std::uint64_t word) {
  return equal_bytes(word, '"') | equal_bytes(word, '\\') | equal_bytes(word, '&') |
         equal_bytes(word, '<') | equal_bytes(word, '>') | control_bytes(word) | (word & kHighBits);
}

// Returns the first position from `at` on, before `end`, of a byte that a JSON string written by
// the earlier generation cannot hold as it stands: a quotation mark, a backslash, a byte below
// 0x20, "&", "<", ">", or a byte from 0x80 up (which starts a character to look at); or `end`.
// Most texts written are short (keys, identifiers), so the bytes after the last whole run are
// taken in one more run that ends at `end` and overlaps bytes already passed; those hold no byte
// to stop at, so the first mark in it is exact.
[[gnu::always_inline]] inline std::size_t find_to_examine(const unsigned char* data, std::size_t at,
                                                          std::size_t end) {
#if defined(__SSE2__)
  if (end - at >= 16) {
    while (at + 16 <= end) {
      const unsigned marked = to_examine_16(load_16(data + at));
      if (marked != 0) return at + static_cast<std::size_t>(std::countr_zero(marked));
      at += 16;
    }
    if (at == end) return end;
    const std::size_t last = end - 16;
    const unsigned marked = to_examine_16(load_16(data + last));
    return marked != 0 ? last + static_cast<std::size_t>(std::countr_zero(marked)) : end;
  }
#endif
  if constexpr (kWordAtATime) {
    if (end - at >= 8) {
      while (at + 8 <= end) {
        const std::uint64_t marked = to_examine_word(load_word(data + at));
        if (marked != 0) return at + first_marked(marked);
        at += 8;
      }
      if (at == end) return end;
      const std::size_t last = end - 8;
      const std::uint64_t marked = to_examine_word(load_word(data + last));
      return marked != 0 ? last + first_marked(marked) : end;
    }
  }
  while (at < end && !kToExamine[data[at]]) ++at;
  return at;
}

}  // namespace tessel::gocompat::json::byte_runs
