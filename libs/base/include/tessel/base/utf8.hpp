// The one UTF-8 decoder of the workspace. Every text helper that walks characters, replaces
// broken bytes or checks validity goes through it, so all of them agree on what a valid
// character is (no overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::base::utf8 {

// One character decoded from the start of a text. An invalid sequence decodes as U+FFFD with
// `valid` false; its `length` is then the longest start of a valid sequence that the bytes hold
// (at least one byte), so a caller that replaces per byte steps one byte instead.
struct Decoded {
  char32_t code_point;
  std::size_t length;
  bool valid;
};

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the character at the start of `bytes`, which must not be empty.
[[nodiscard]] Decoded decode(std::string_view bytes);

// Returns the length of the longest prefix of `bytes` that is valid UTF-8.
[[nodiscard]] std::size_t valid_prefix_length(std::string_view bytes);

// Returns whether `bytes` is entirely valid UTF-8.
[[nodiscard]] bool is_valid(std::string_view bytes);

// Appends the UTF-8 form of `code_point` to `out`.
void append(std::string& out, char32_t code_point);

// Appends `bytes` to `out` with every byte that is not part of a valid character replaced by its
// own U+FFFD.
void append_replacing_each_byte(std::string& out, std::string_view bytes);

// Returns `bytes` with every invalid sequence (the longest start of a valid one, or a single
// stray byte) replaced by one U+FFFD.
[[nodiscard]] std::string replace_invalid_sequences(std::string_view bytes);

}  // namespace tessel::base::utf8
