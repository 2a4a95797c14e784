// URLs split and reassembled by the earlier generation's rules: the same acceptance, the same
// escaping per URL component and the same error texts, so links stored and checked by that
// generation keep their meaning. Everything here is a pure function; nothing touches the network.
// Errors are plain message texts without a prefix; callers put their own words around them.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel::gocompat::url {

// Which URL component a byte belongs to; the escaping rules differ per component.
enum class EscapeMode { Path, Host, Zone, UserPassword, QueryComponent, Fragment };

// The user information of a URL. An absent password differs from an empty one.
struct Userinfo {
  std::string username{};
  std::optional<std::string> password{};

  bool operator==(const Userinfo&) const = default;
};

// One parsed URL. Its text fields hold unescaped bytes, which need not be valid UTF-8.
struct GoUrl {
  std::string scheme{};  // lower-cased, without ":"
  std::string opaque{};  // the rest after a scheme when it does not start with "/"
  std::optional<Userinfo> user{};
  std::string host{};      // host and optional ":port"; an IPv6 literal keeps its brackets
  std::string path{};      // unescaped
  std::string raw_path{};  // the path as written, only when escaping `path` would not give it back
  bool omit_host = false;  // a scheme followed by a single "/" and no authority
  bool force_query = false;    // the URL ended in a lone "?"
  std::string raw_query{};     // the query as written, without "?"
  std::string fragment{};      // unescaped, without "#"
  std::string raw_fragment{};  // the fragment as written, only when escaping would not give it back

  bool operator==(const GoUrl&) const = default;

  // Returns the parsed URL, or the error text of the first fault found.
  static std::expected<GoUrl, std::string> parse(std::string_view text);

  // Returns the URL written back as text.
  std::string to_go_string() const;

  // Returns `raw` when it is a faithful escaped form of `value` in `mode`, else `value` escaped.
  static std::string escaped(std::string_view value, std::string_view raw, EscapeMode mode);
};

// Returns whether `byte` must be written as a %XX escape in `mode`.
bool should_escape(unsigned char byte, EscapeMode mode);

// Returns `bytes` with every byte that `should_escape` selects written as "%" and two upper-case
// hexadecimal digits; the result is ASCII.
std::string escape(std::string_view bytes, EscapeMode mode);

// Returns the bytes `text` stands for in `mode`, or the error text of its first bad escape or
// (in the host modes) its first character a host may not hold.
std::expected<std::string, std::string> unescape(std::string_view text, EscapeMode mode);

// Returns success when `text` is empty or ":" followed by digits only, else
// "invalid port {quoted text} after host".
std::expected<void, std::string> valid_optional_port(std::string_view text);

// One query parameter: key and value, unescaped and turned into valid UTF-8.
using QueryPair = std::pair<std::string, std::string>;

// Returns the parameters of `query` (without "?") in order, duplicate keys kept, or the error
// text that makes the whole query unacceptable.
std::expected<std::vector<QueryPair>, std::string> parse_query(std::string_view query);

}  // namespace tessel::gocompat::url
