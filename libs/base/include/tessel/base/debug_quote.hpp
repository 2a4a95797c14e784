// The developer's quoting of a text inside a message: what the archive's refused entry names and
// the unreadable times show, and the codec's debug form of its errors.
#pragma once

#include <string>
#include <string_view>

namespace tessel::base {

// Returns `bytes` in double quotes: each invalid UTF-8 sequence shown as one U+FFFD, short escapes
// for \0 \t \r \n \" \\, and \u{hex} (lower case, no leading zeros) for every character that is
// not printable (controls, format, private-use and unassigned code points, separators other than
// the space) or that extends the character before it.
[[nodiscard]] std::string debug_quote(std::string_view bytes);

}  // namespace tessel::base
