/*
 * Renders arbitrary bytes as a double-quoted, escaped string that stays valid text. quote decodes
 * the input one character at a time, writes short escapes for common control characters and asks
 * is_printable whether the rest may appear as they are; those that may not become hexadecimal
 * escapes through append_hex. Long input is cut at a limit counted in input bytes, and an ellipsis
 * marks the cut.
 */
#include "tessel/gocompat/quote.hpp"

#include <algorithm>
#include <array>

#include "tessel/base/utf8.hpp"

namespace tessel::gocompat {
namespace {

// Both ends are included. The search in is_printable relies on the ranges being sorted and not
// overlapping.
struct Range {
  char32_t first;
  char32_t last;
};

// The characters that are not printable above U+00FF: format, private use and separator
// characters other than U+0020, in ascending order.
constexpr std::array kNotPrintable = {
    Range{0x0600, 0x0605},     Range{0x061C, 0x061C},   Range{0x06DD, 0x06DD},
    Range{0x070F, 0x070F},     Range{0x0890, 0x0891},   Range{0x08E2, 0x08E2},
    Range{0x1680, 0x1680},     Range{0x180E, 0x180E},   Range{0x2000, 0x200F},
    Range{0x2028, 0x202F},     Range{0x205F, 0x2064},   Range{0x2066, 0x206F},
    Range{0x3000, 0x3000},     Range{0xE000, 0xF8FF},   Range{0xFEFF, 0xFEFF},
    Range{0xFFF9, 0xFFFB},     Range{0x110BD, 0x110BD}, Range{0x110CD, 0x110CD},
    Range{0x13430, 0x1343F},   Range{0x1BCA0, 0x1BCA3}, Range{0x1D173, 0x1D17A},
    Range{0xE0001, 0xE0001},   Range{0xE0020, 0xE007F}, Range{0xF0000, 0xFFFFD},
    Range{0x100000, 0x10FFFD},
};

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes exactly `digits` digits, highest first and padded with zeros: 0x7F with two digits shifts
// by 4 and then 0, giving "7f".
void append_hex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

}  // namespace

bool is_printable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xA0 || cp == 0xAD) return false;
  if (cp < 0x0600) return true;
  // Finds the first range that starts after cp, so only the range before it can contain cp. For
  // 0x2030 that is 0x2028 to 0x202F; cp lies beyond its end and is printable.
  const auto it = std::upper_bound(kNotPrintable.begin(), kNotPrintable.end(), cp,
                                   [](char32_t value, const Range& r) { return value < r.first; });
  if (it == kNotPrintable.begin()) return true;
  return cp > std::prev(it)->last;
}

std::string quote(std::string_view text) {
  const bool cut = text.size() > kMostQuotedBytes;
  std::string out;
  // The 5 extra bytes are the two quotes and the three-byte UTF-8 ellipsis. Escapes can still make
  // the string grow past this.
  out.reserve(std::min(text.size(), kMostQuotedBytes) + 5);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const base::utf8::Decoded decoded = base::utf8::decode(text.substr(i));
    // An invalid sequence advances by one byte, so decoding resumes at the very next byte.
    const std::size_t length = decoded.valid ? decoded.length : 1;
    // Stops before a character that would cross the limit, so a multi-byte character is never
    // split.
    if (cut && i + length > kMostQuotedBytes) break;
    const char32_t cp = decoded.code_point;
    switch (cp) {
      case 0x07:
        out += "\\a";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x09:
        out += "\\t";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0B:
        out += "\\v";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x0D:
        out += "\\r";
        break;
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      default:
        if (!decoded.valid) {
          out.append("\xEF\xBF\xBD");  // a byte that is not UTF-8: the message stays valid text
        } else if (is_printable(cp)) {
          out.append(text.substr(i, length));
        } else if (cp < 0x80) {
          out += "\\x";
          append_hex(out, cp, 2);
        } else if (cp <= 0xFFFF) {
          out += "\\u";
          append_hex(out, cp, 4);
        } else {
          out += "\\U";
          append_hex(out, cp, 8);
        }
    }
    i += length;
  }
  if (cut) out += "\u2026";
  out += '"';
  return out;
}

}  // namespace tessel::gocompat
