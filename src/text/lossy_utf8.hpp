// Text from bytes that should be UTF-8, as paths from the system are shown to the person.
#pragma once

#include <string>
#include <string_view>

namespace tessel::text {

// Returns `bytes` with every invalid UTF-8 sequence (the longest start of a valid one, or a single
// stray byte) replaced by one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace tessel::text
