// Byte and text conversions of the earlier generation: invalid UTF-8 replaced byte by byte, and
// the simple one-to-one lower-case mapping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessel::gocompat::strings {

// Returns `bytes` as valid UTF-8: every byte that is not part of a valid character becomes its
// own U+FFFD.
std::string from_bytes(std::string_view bytes);

// Appends `bytes` to `out` with the same replacement as from_bytes.
void append_from_bytes(std::string& out, std::string_view bytes);

// Returns `text` with every character replaced by its simple lower-case mapping.
std::string to_lower(std::string_view text);

// Appends the UTF-8 form of `code_point` to `out`.
void append_utf8(std::string& out, char32_t code_point);

// One decoded character: its code point and how many bytes it used. Invalid input yields
// U+FFFD with a length of one byte.
struct DecodedChar {
  char32_t code_point;
  std::size_t length;
};
// Decodes the character at the start of `text` (which must not be empty).
DecodedChar decode_utf8(std::string_view text);

// Whether `bytes` is entirely valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

}  // namespace tessel::gocompat::strings
