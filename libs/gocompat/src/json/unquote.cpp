// Decoding of scanned string bodies: escapes, surrogate pairs, and invalid UTF-8 replaced byte by
// byte.
#include <cstring>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::gocompat::json {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_high_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes the \u escape at the start of `rest` (which begins with the backslash), pairing a high
// surrogate with a following low one. Returns how many bytes were used.
std::size_t decode_unicode_escape(std::string& out, std::string_view rest) {
  const std::optional<std::uint16_t> unit = hex4(rest.substr(2));
  if (!unit) {
    // Only reachable for bodies the scanner never produced.
    base::utf8::append(out, kReplacement);
    return 2;
  }
  if (!is_high_surrogate(*unit) && !is_low_surrogate(*unit)) {
    base::utf8::append(out, *unit);
    return 6;
  }
  if (is_high_surrogate(*unit) && rest.size() >= 12 && rest[6] == '\\' && rest[7] == 'u') {
    const std::optional<std::uint16_t> low = hex4(rest.substr(8));
    if (low && is_low_surrogate(*low)) {
      base::utf8::append(out, 0x10000 + (char32_t{*unit} - 0xD800) * 0x400 + (*low - 0xDC00));
      return 12;
    }
  }
  base::utf8::append(out, kReplacement);
  return 6;
}

}  // namespace

std::optional<std::uint16_t> hex4(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  std::uint16_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = hex_value(bytes[i]);
    if (digit < 0) return std::nullopt;
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

void unquote_into(std::string& out, std::string_view body) {
  while (!body.empty()) {
    const void* found = std::memchr(body.data(), '\\', body.size());
    const std::size_t run =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - body.data())
              : body.size();
    if (run > 0) {
      strings::append_from_bytes(out, body.substr(0, run));
      body.remove_prefix(run);
    }
    if (body.empty()) break;
    if (body.size() < 2) {
      // A lone trailing backslash: only reachable for bodies the scanner never produced.
      base::utf8::append(out, kReplacement);
      break;
    }
    std::size_t used = 2;
    switch (body[1]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        used = decode_unicode_escape(out, body);
        break;
    }
    body.remove_prefix(used);
  }
}

std::string unquote(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  unquote_into(out, body);
  return out;
}

}  // namespace tessel::gocompat::json
