// Quoting of values inside user-visible messages, in the earlier generation's form: double quotes,
// short escapes for \a \b \t \n \v \f \r \" \\, and \x, \u or \U escapes for characters that are
// not printable. A message quotes what it was given, so a long value is cut: a refusal of a
// megabyte-long word stays a line a person can read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::gocompat {

// The most bytes of a value that quote shows.
inline constexpr std::size_t kMostQuotedBytes = 256;

// Returns `text` (valid UTF-8) in double quotes with the escapes described above. A text longer
// than kMostQuotedBytes shows its whole characters within that many bytes followed by "…".
[[nodiscard]] std::string quote(std::string_view text);

// Whether the code point is printable in the sense of `quote` (false for controls, format
// characters, private use and separators other than U+0020).
[[nodiscard]] bool is_printable(char32_t code_point);

}  // namespace tessel::gocompat
