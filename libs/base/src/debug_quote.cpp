#include "tessel/base/debug_quote.hpp"

#include <unicode/uchar.h>

#include "tessel/base/utf8.hpp"

namespace tessel::base {
namespace {

// Whether Unicode classes the character as printable: not a control, format, surrogate,
// private-use or unassigned code point, and no separator other than the space.
bool is_unicode_printable(char32_t code) {
  if (code == U' ') return true;
  switch (u_charType(static_cast<UChar32>(code))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string debug_quote(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!bytes.empty()) {
    const auto [code, length, valid] = utf8::decode(bytes);
    bytes.remove_prefix(length);
    switch (code) {
      case U'\0':
        out += "\\0";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    // Combining marks pass the printable check, yet would attach to the character before them,
    // even to the opening quote, so they are escaped too.
    if (u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_GRAPHEME_EXTEND) ||
        !is_unicode_printable(code)) {
      out += "\\u{";
      bool started = false;
      // Goes through six nibbles from the top and skips leading zeros: U+0301 gives "301", where
      // `started` keeps the inner zero. The shift == 0 test guarantees at least one digit.
      for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned nibble = (code >> shift) & 0xF;
        if (nibble != 0 || started || shift == 0) {
          out += kHex[nibble];
          started = true;
        }
      }
      out += '}';
    } else {
      utf8::append(out, code);
    }
  }
  out += '"';
  return out;
}

}  // namespace tessel::base
