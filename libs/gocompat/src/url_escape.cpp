// Per-component escaping of URL bytes, port texts and query strings.
#include <algorithm>
#include <cstddef>

#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"
#include "tessel/gocompat/url.hpp"

namespace tessel::gocompat::url {
namespace {

// More "&" than this would exceed the query parameter limit.
constexpr std::size_t kMaxQuerySeparators = 9999;

bool is_ascii_alphanumeric(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9');
}

bool is_hex_digit(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') ||
         (byte >= 'A' && byte <= 'F');
}

// Call this only after is_hex_digit has accepted the byte, because everything outside the first
// two ranges is treated as upper case: 'F' gives 15, but 'g' would give a meaningless number.
unsigned char hex_value(char byte) {
  if (byte >= '0' && byte <= '9') return static_cast<unsigned char>(byte - '0');
  if (byte >= 'a' && byte <= 'f') return static_cast<unsigned char>(byte - 'a' + 10);
  return static_cast<unsigned char>(byte - 'A' + 10);
}

// The quoted form of bytes that may not be valid UTF-8.
std::string quoted(std::string_view bytes) { return quote(strings::from_bytes(bytes)); }

std::string escape_error(std::string_view sequence) {
  return "invalid URL escape " + quoted(sequence);
}

}  // namespace

// Letters, digits and "-._~" pass in every mode, while bytes without a case of their own, such as
// '%', space and those from 0x80 up, are always escaped. For '&' the mode decides: it stays as it
// is in a path and becomes "%26" in a query component. Changing the host or zone answers also
// changes what unescape accepts.
bool should_escape(unsigned char byte, EscapeMode mode) {
  if (is_ascii_alphanumeric(byte)) return false;
  const bool host_like = mode == EscapeMode::Host || mode == EscapeMode::Zone;
  switch (byte) {
    case '-':
    case '.':
    case '_':
    case '~':
      return false;
    case '$':
    case '&':
    case '+':
    case ',':
    case ';':
    case '=':
      return mode == EscapeMode::QueryComponent;
    case ':':
      return mode == EscapeMode::UserPassword || mode == EscapeMode::QueryComponent;
    case '/':
    case '@':
      return mode != EscapeMode::Path && mode != EscapeMode::Fragment;
    case '?':
      return mode != EscapeMode::Fragment;
    case '!':
    case '(':
    case ')':
    case '*':
      return !host_like && mode != EscapeMode::Fragment;
    case '\'':
    case '[':
    case ']':
    case '<':
    case '>':
    case '"':
      return !host_like;
    default:
      return true;
  }
}

std::string escape(std::string_view bytes, EscapeMode mode) {
  static constexpr char kUpperHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Without the unsigned cast, a byte from 0x80 up could be negative and index outside
    // kUpperHex. As it is, 0xE9 splits into 14 and 9 and is written "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if (should_escape(byte, mode)) {
      out.push_back('%');
      out.push_back(kUpperHex[byte >> 4]);
      out.push_back(kUpperHex[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::expected<std::string, Error> unescape(std::string_view text, EscapeMode mode) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '%') {
      // The length test comes first so that the two digit reads stay inside the text. For a
      // cut-off "%4" at the end, substr stops at the end and the error quotes just those two
      // bytes.
      if (i + 2 >= text.size() || !is_hex_digit(text[i + 1]) || !is_hex_digit(text[i + 2])) {
        return std::unexpected(Error(escape_error(text.substr(i, 3))));
      }
      const std::string_view sequence = text.substr(i, 3);
      const auto value =
          static_cast<unsigned char>(hex_value(text[i + 1]) << 4 | hex_value(text[i + 2]));
      // A high digit below 8 means an ASCII byte, and in a host only "%25" may stand for one:
      // "%41" is refused although it decodes to 'A', while "%C3" passes.
      if (mode == EscapeMode::Host && hex_value(text[i + 1]) < 8 && sequence != "%25") {
        return std::unexpected(Error(escape_error(sequence)));
      }
      // A zone may escape '%', space and whatever a host can hold unescaped, so "%41" passes.
      // "%2F" is refused, and so is "%C3", because should_escape is true for non-ASCII bytes.
      if (mode == EscapeMode::Zone && sequence != "%25" && value != ' ' &&
          should_escape(value, EscapeMode::Host)) {
        return std::unexpected(Error(escape_error(sequence)));
      }
      out.push_back(static_cast<char>(value));
      i += 3;
      continue;
    }
    // Raw bytes from 0x80 up skip this check and are copied unchanged.
    if ((mode == EscapeMode::Host || mode == EscapeMode::Zone) && byte < 0x80 &&
        should_escape(byte, mode)) {
      return std::unexpected(
          Error("invalid character " + quoted(text.substr(i, 1)) + " in host name"));
    }
    out.push_back(byte == '+' && mode == EscapeMode::QueryComponent ? ' ' : text[i]);
    ++i;
  }
  return out;
}

// An empty text and a lone ":" both pass, since all_of holds for an empty range. The size of the
// number is not checked, so ":99999" passes too.
std::expected<void, Error> valid_optional_port(std::string_view text) {
  if (text.empty()) return {};
  const bool valid = text.front() == ':' && std::all_of(text.begin() + 1, text.end(), [](char c) {
                       return c >= '0' && c <= '9';
                     });
  if (!valid) return std::unexpected(Error("invalid port " + quoted(text) + " after host"));
  return {};
}

std::expected<std::vector<QueryPair>, Error> parse_query(std::string_view query) {
  if (static_cast<std::size_t>(std::count(query.begin(), query.end(), '&')) > kMaxQuerySeparators) {
    return std::unexpected(Error("number of URL query parameters exceeded limit"));
  }
  std::vector<QueryPair> pairs;
  // Parsing goes on after a bad piece, but one error is enough to withhold all pairs. A semicolon
  // error replaces an earlier one, while an escape error is kept only if none is pending:
  // "%zz&a;b" reports the semicolon.
  std::optional<Error> pending_error;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    // The npos must be replaced before the step to end + 1, which would otherwise wrap to 0 and
    // start the query again.
    if (end == std::string_view::npos) end = query.size();
    const std::string_view piece = query.substr(start, end - start);
    start = end + 1;

    if (piece.find(';') != std::string_view::npos) {
      pending_error = Error("invalid semicolon separator in query");
      continue;
    }
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    const std::string_view raw_key = piece.substr(0, equals);
    // Only the first '=' separates, so "a=b=c" gives the value "b=c". Without the npos test, "a"
    // would become its own value.
    const std::string_view raw_value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    // Unescaping comes after the splitting, so "%26" and "%3D" are data and not separators.
    auto key = unescape(raw_key, EscapeMode::QueryComponent);
    auto value = unescape(raw_value, EscapeMode::QueryComponent);
    if (!key || !value) {
      if (!pending_error) pending_error = !key ? key.error() : value.error();
      continue;
    }
    pairs.emplace_back(strings::from_bytes(*key), strings::from_bytes(*value));
  }
  if (pending_error) return std::unexpected(std::move(*pending_error));
  return pairs;
}

}  // namespace tessel::gocompat::url
