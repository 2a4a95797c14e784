// Parsing and writing back whole URLs.
#include "tessel/gocompat/url.hpp"

#include <algorithm>
#include <cstddef>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::gocompat::url {
namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Four decimal numbers from 0 to 255 separated by ".", without leading zeros.
bool is_ipv4_address(std::string_view text) {
  int fields = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    int value = 0;
    while (i < text.size() && is_ascii_digit(text[i])) {
      value = value * 10 + (text[i] - '0');
      // Returning here also keeps a long run of digits from overflowing the int.
      if (value > 255) return false;
      ++i;
    }
    const std::size_t digits = i - start;
    // Rejects an empty field, as in "1..2.3", and a leading zero, as in "01"; a lone "0" passes.
    if (digits == 0 || (digits > 1 && text[start] == '0')) return false;
    ++fields;
    if (i == text.size()) return fields == 4;
    if (text[i] != '.' || fields == 4) return false;
    ++i;
  }
}

// The textual IPv6 form: groups of one to four hexadecimal digits separated by ":", at most one
// "::" standing for at least one zero group, and a dotted IPv4 address allowed for the last two.
bool is_ipv6_address(std::string_view text) {
  int groups = 0;
  bool has_ellipsis = false;
  std::size_t i = 0;
  if (text.starts_with("::")) {
    has_ellipsis = true;
    i = 2;
  }
  while (i < text.size()) {
    // Remembered so that, if a dot follows, the digits just scanned are handed to is_ipv4_address
    // as its first field.
    const std::size_t start = i;
    while (i < text.size() && is_hex_digit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
      if ((!has_ellipsis && groups != 6) || groups + 2 > 8) return false;
      if (!is_ipv4_address(text.substr(start))) return false;
      groups += 2;
      // is_ipv4_address accepts only text it consumes to the end, so nothing can follow.
      break;
    }
    const std::size_t digits = i - start;
    if (digits == 0 || digits > 4) return false;
    ++groups;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
    // A single trailing colon is an error, while a trailing "::" is taken by the branch below and
    // ends the loop.
    if (i == text.size()) return false;
    if (text[i] == ':') {
      if (has_ellipsis) return false;
      has_ellipsis = true;
      ++i;
    }
  }
  // With "::" at most seven groups may be written, as it must stand for at least one. "::" alone
  // has none and is valid.
  return has_ellipsis ? groups < 8 : groups == 8;
}

// Checks the unescaped content of an IP literal's brackets, zone included.
std::expected<void, Error> check_ip_literal(std::string_view bytes) {
  // Replaces bytes that are not UTF-8, so that the address can be quoted in an error message.
  const std::string text = strings::from_bytes(bytes);
  const std::string bad_address = "invalid host: ParseAddr(" + quote(text) + ")";
  // Brackets are for IPv6 only. A well-formed IPv4 address gets its own message instead of being
  // reported as unparsable.
  if (text.find(':') == npos) {
    if (is_ipv4_address(text)) return std::unexpected(Error("invalid IP-literal"));
    return std::unexpected(Error(bad_address));
  }
  const std::size_t percent = text.find('%');
  // Without a zone, percent is npos and the whole text is checked. A trailing "%" means an empty
  // zone and is refused.
  if (text.ends_with('%') || !is_ipv6_address(std::string_view(text).substr(0, percent))) {
    return std::unexpected(Error(bad_address));
  }
  return {};
}

// Returns the unescaped host (with its ":port") of an authority's host text.
std::expected<std::string, Error> parse_host(std::string_view host) {
  // A "[" is accepted only as the first byte, hence the search from offset 1.
  if (host.find('[', 1) != npos) return std::unexpected(Error("invalid IP-literal"));
  if (host.starts_with('[')) {
    const std::size_t close = host.rfind(']');
    if (close == npos) return std::unexpected(Error("missing ']' in host"));
    const std::string_view port_text = host.substr(close + 1);
    TESSEL_TRY_VOID(valid_optional_port(port_text));
    TESSEL_TRY(std::string port, unescape(port_text, EscapeMode::Host));

    const std::string_view literal = host.substr(1, close - 1);
    // The zone starts at an escaped percent sign and is unescaped under its own rules. For
    // "[fe80::1%25eth0]:80" the address part is "fe80::1", the zone part "%25eth0" becomes
    // "%eth0", and the result is "[fe80::1%eth0]:80".
    const std::size_t zone = literal.find("%25");
    TESSEL_TRY(std::string address, unescape(literal.substr(0, zone), EscapeMode::Host));
    if (zone != npos) {
      TESSEL_TRY(std::string zone_bytes, unescape(literal.substr(zone), EscapeMode::Zone));
      address += zone_bytes;
    }
    TESSEL_TRY_VOID(check_ip_literal(address));
    return "[" + address + "]" + port;
  }
  // The last colon starts the port, which is checked while the host is still escaped.
  if (const std::size_t colon = host.rfind(':'); colon != npos) {
    TESSEL_TRY_VOID(valid_optional_port(host.substr(colon)));
  }
  return unescape(host, EscapeMode::Host);
}

// Applied before unescaping, so "%" must be allowed. "@" is allowed because parse_authority splits
// at the last one.
bool is_userinfo_byte(char c) {
  static constexpr std::string_view kAllowed = "-._:~!$&'()*+,;=%@";
  return is_ascii_letter(c) || is_ascii_digit(c) || kAllowed.find(c) != npos;
}

// Fills the user and host of `url` from the text between "//" and the path.
std::expected<void, Error> parse_authority(std::string_view authority, GoUrl& url) {
  // The last "@" ends the user part: "a@b@host" has the user text "a@b" and the host "host".
  const std::size_t at = authority.rfind('@');
  // The host is parsed first, so when both parts are bad the host's error is the one returned.
  TESSEL_TRY(url.host, parse_host(at == npos ? authority : authority.substr(at + 1)));
  if (at == npos) return {};

  const std::string_view userinfo = authority.substr(0, at);
  if (!std::all_of(userinfo.begin(), userinfo.end(), is_userinfo_byte)) {
    return std::unexpected(Error("net/url: invalid userinfo"));
  }
  Userinfo user;
  // The first colon separates the password, and later ones belong to it. "u:" sets an empty
  // password, whereas "u" sets none; to_go_string keeps that difference.
  const std::size_t colon = userinfo.find(':');
  TESSEL_TRY(user.username, unescape(userinfo.substr(0, colon), EscapeMode::UserPassword));
  if (colon != npos) {
    TESSEL_TRY(user.password, unescape(userinfo.substr(colon + 1), EscapeMode::UserPassword));
  }
  url.user = std::move(user);
  return {};
}

// Splits off the scheme; `scheme` stays empty when the text has none.
std::expected<void, Error> split_scheme(std::string_view text, std::string& scheme,
                                        std::string_view& rest) {
  rest = text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_ascii_letter(c)) continue;
    if (is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
      // A scheme can not start with a digit, "+", "-" or ".", so the whole text is left in `rest`.
      if (i == 0) return {};
      continue;
    }
    if (c == ':') {
      if (i == 0) return std::unexpected(Error("missing protocol scheme"));
      scheme.assign(text.substr(0, i));
      std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char letter) {
        return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
      });
      rest = text.substr(i + 1);
    }
    // Any other character before a colon also ends the search without a scheme, so "a/b:c" stays
    // whole.
    return {};
  }
  return {};
}

// Parses everything before the "#".
std::expected<void, Error> parse_reference(std::string_view reference, GoUrl& url) {
  // This runs before anything is split, so it covers every part except the fragment, which
  // GoUrl::parse has already cut off.
  if (std::any_of(reference.begin(), reference.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    return std::unexpected(Error("net/url: invalid control character in URL"));
  }
  if (reference == "*") {
    url.path = "*";
    return {};
  }
  std::string_view rest;
  TESSEL_TRY_VOID(split_scheme(reference, url.scheme, rest));

  if (rest.ends_with('?') && std::count(rest.begin(), rest.end(), '?') == 1) {
    url.force_query = true;
    rest.remove_suffix(1);
  } else if (const std::size_t question = rest.find('?'); question != npos) {
    url.raw_query.assign(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  if (!rest.starts_with('/')) {
    // A scheme followed by something other than "/" makes the rest opaque, as in "mailto:x". Path
    // and host stay empty.
    if (!url.scheme.empty()) {
      url.opaque.assign(rest);
      return {};
    }
    // Such a text could be mistaken for one with a scheme. The query is already removed, so a
    // colon there does not count.
    if (rest.substr(0, rest.find('/')).find(':') != npos) {
      return std::unexpected(Error("first path segment in URL cannot contain colon"));
    }
  }

  if ((!url.scheme.empty() || !rest.starts_with("///")) && rest.starts_with("//")) {
    const std::size_t path_start = rest.find('/', 2);
    const std::string_view authority = rest.substr(2, path_start == npos ? npos : path_start - 2);
    rest = path_start == npos ? std::string_view() : rest.substr(path_start);
    TESSEL_TRY_VOID(parse_authority(authority, url));
  } else if (!url.scheme.empty() && rest.starts_with('/')) {
    url.omit_host = true;
  }

  TESSEL_TRY(url.path, unescape(rest, EscapeMode::Path));
  // The original spelling is kept only when escaping the decoded path would not reproduce it.
  // "/a%2Fb" decodes to "/a/b", so without raw_path the escaped slash would be lost.
  if (escape(url.path, EscapeMode::Path) != rest) url.raw_path.assign(rest);
  return {};
}

// Whether every byte of `raw` may stand in an escaped form of `mode` as written.
bool is_valid_encoded(std::string_view raw, EscapeMode mode) {
  // "%" passes here without a look at the digits after it; GoUrl::escaped finds bad escapes when
  // it unescapes the text.
  static constexpr std::string_view kAlwaysAllowed = "!$&'()*+,;=:@[]%";
  return std::all_of(raw.begin(), raw.end(), [mode](char c) {
    return kAlwaysAllowed.find(c) != npos || !should_escape(static_cast<unsigned char>(c), mode);
  });
}

}  // namespace

std::expected<GoUrl, Error> GoUrl::parse(std::string_view text) {
  const std::size_t hash = text.find('#');
  GoUrl url;
  TESSEL_TRY_VOID(parse_reference(text.substr(0, hash), url));
  // An empty fragment is treated as none, so "a#" is written back as "a".
  if (hash != npos && hash + 1 < text.size()) {
    const std::string_view fragment_text = text.substr(hash + 1);
    TESSEL_TRY(url.fragment, unescape(fragment_text, EscapeMode::Fragment));
    if (escape(url.fragment, EscapeMode::Fragment) != fragment_text) {
      url.raw_fragment.assign(fragment_text);
    }
  }
  return url;
}

// `raw` is only a preferred spelling. It is used if it still decodes to `value`; when a caller has
// changed the value since parsing, the two disagree and the value is escaped afresh.
std::string GoUrl::escaped(std::string_view value, std::string_view raw, EscapeMode mode) {
  if (!raw.empty() && is_valid_encoded(raw, mode)) {
    const auto unescaped = unescape(raw, mode);
    if (unescaped && *unescaped == value) return std::string(raw);
  }
  // Keeps the special path "*", which parse_reference stores as it stands, from being escaped.
  if (mode == EscapeMode::Path && value == "*") return "*";
  return escape(value, mode);
}

std::string GoUrl::to_go_string() const {
  std::string out;
  if (!scheme.empty()) {
    out += scheme;
    out += ':';
  }
  if (!opaque.empty()) {
    out += opaque;
  } else {
    const bool has_authority = !scheme.empty() || !host.empty() || user.has_value();
    const bool host_omitted = omit_host && host.empty() && !user.has_value();
    const bool writes_authority = has_authority && !host_omitted;
    if (writes_authority) {
      if (!host.empty() || !path.empty() || user.has_value()) out += "//";
      if (user) {
        out += escape(user->username, EscapeMode::UserPassword);
        if (user->password) {
          out += ':';
          out += escape(*user->password, EscapeMode::UserPassword);
        }
        out += '@';
      }
      out += escape(host, EscapeMode::Host);
    }
    std::string path_text = escaped(path, raw_path, EscapeMode::Path);
    // Without an authority, a path that begins with "//" would be read back as one (as parsing
    // does for every such path after a scheme, and without a scheme unless a third "/" follows):
    // its second slash is written escaped, which reads back as the same path.
    const bool read_back_as_authority =
        path_text.starts_with("//") && (!scheme.empty() || !path_text.starts_with("///"));
    // With the scheme "x", omit_host set and the path "//a", this gives "x:/%2Fa".
    if (!writes_authority && read_back_as_authority) path_text.replace(1, 1, "%2F");
    // Without the slash, a relative path would run into the host name.
    if (!path_text.empty() && path_text.front() != '/' && !host.empty()) out += '/';
    if (out.empty()) {
      const std::string_view first_segment =
          std::string_view(path_text).substr(0, path_text.find('/'));
      // Nothing precedes the path, so "a:b" would be read back with "a" as its scheme; "./a:b" is
      // not.
      if (first_segment.find(':') != npos) out += "./";
    }
    out += path_text;
  }
  if (force_query || !raw_query.empty()) {
    out += '?';
    out += raw_query;
  }
  if (!fragment.empty()) {
    out += '#';
    out += escaped(fragment, raw_fragment, EscapeMode::Fragment);
  }
  return out;
}

}  // namespace tessel::gocompat::url
