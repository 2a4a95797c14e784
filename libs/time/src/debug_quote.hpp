// The quoting of the RFC 3339 parse message.
#pragma once

#include <string>
#include <string_view>

namespace tessel::time {

// Returns the input in double quotes as a developer would read it: every invalid UTF-8 sequence
// replaced by U+FFFD, short escapes for \0 \t \r \n \" \\, and \u{hex} for characters that are
// not printable or extend a grapheme.
std::string debug_quote(std::string_view bytes);

}  // namespace tessel::time
