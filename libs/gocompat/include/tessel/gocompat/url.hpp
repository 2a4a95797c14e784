// URLs split and reassembled by the earlier generation's rules: the same acceptance, the same
// escaping per URL component and the same error texts, so links stored and checked by that
// generation keep their meaning. Everything here is a pure function; nothing touches the network.
// A failure is a url::Error whose display text is the message without a prefix; callers put their
// own words around it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel::gocompat::url {

// Why a URL, an escape, a port or a query was refused.
class [[nodiscard]] Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  // The message, for example "invalid port \":8a\" after host".
  [[nodiscard]] const std::string& display() const { return message_; }

  bool operator==(const Error&) const = default;

 private:
  std::string message_;
};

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

  // Returns the parsed URL, or the error of the first fault found.
  [[nodiscard]] static std::expected<GoUrl, Error> parse(std::string_view text);

  // Returns the URL written back as text.
  [[nodiscard]] std::string to_go_string() const;

  // Returns `raw` when it is a faithful escaped form of `value` in `mode`, else `value` escaped.
  [[nodiscard]] static std::string escaped(std::string_view value, std::string_view raw,
                                           EscapeMode mode);
};

// Returns whether `byte` must be written as a %XX escape in `mode`.
[[nodiscard]] bool should_escape(unsigned char byte, EscapeMode mode);

// Returns `bytes` with every byte that `should_escape` selects written as "%" and two upper-case
// hexadecimal digits; the result is ASCII.
[[nodiscard]] std::string escape(std::string_view bytes, EscapeMode mode);

// Returns the bytes `text` stands for in `mode`, or the error text of its first bad escape or
// (in the host modes) its first character a host may not hold.
[[nodiscard]] std::expected<std::string, Error> unescape(std::string_view text, EscapeMode mode);

// Returns success when `text` is empty or ":" followed by digits only, else
// "invalid port {quoted text} after host".
[[nodiscard]] std::expected<void, Error> valid_optional_port(std::string_view text);

// One query parameter: key and value, unescaped and turned into valid UTF-8.
using QueryPair = std::pair<std::string, std::string>;

// Returns the parameters of `query` (without "?") in order, duplicate keys kept, or the error
// text that makes the whole query unacceptable.
[[nodiscard]] std::expected<std::vector<QueryPair>, Error> parse_query(std::string_view query);

}  // namespace tessel::gocompat::url
