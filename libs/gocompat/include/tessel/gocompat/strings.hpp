// Byte and text conversions of the earlier generation: invalid UTF-8 replaced byte by byte, and
// the simple one-to-one lower-case mapping.
#pragma once

#include <string>
#include <string_view>

namespace tessel::gocompat::strings {

// Returns `bytes` as valid UTF-8: every byte that is not part of a valid character becomes its
// own U+FFFD.
[[nodiscard]] std::string from_bytes(std::string_view bytes);

// Appends `bytes` to `out` with the same replacement as from_bytes.
void append_from_bytes(std::string& out, std::string_view bytes);

// Returns `text` with every character replaced by its simple lower-case mapping.
[[nodiscard]] std::string to_lower(std::string_view text);

}  // namespace tessel::gocompat::strings
