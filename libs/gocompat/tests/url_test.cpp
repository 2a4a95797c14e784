/*
 * Checks URL parsing, writing and escaping with tables of inputs and exact results. A text is
 * split by `GoUrl::parse` into decoded parts, with raw forms kept for some paths and fragments,
 * and `to_go_string` joins them again. Several tests then parse the written text once more, to
 * show that host and path survive the round trip. The lower-level functions for escapes, ports and
 * queries are also tested directly, with error messages compared word for word.
 */
#include "tessel/gocompat/url.hpp"

#include <gtest/gtest.h>

#include <array>
#include <expected>
#include <string>
#include <vector>

namespace tessel::gocompat::url {
namespace {

struct ParseCase {
  std::string input;
  // The whole value is compared, so a field left out of a row is asserted to have its default.
  GoUrl expected;
  std::string written_back;
};

TEST(GoUrlParse, SplitsAndWritesBack) {
  const std::vector<ParseCase> cases = {
      {"HTTP://Host/a b",
       {.scheme = "http", .host = "Host", .path = "/a b", .raw_path = "/a b"},
       "http://Host/a%20b"},
      {"mailto:someone", {.scheme = "mailto", .opaque = "someone"}, "mailto:someone"},
      {"http:", {.scheme = "http"}, "http:"},
      {"//x/y", {.host = "x", .path = "/y"}, "//x/y"},
      {"///x/y", {.path = "///x/y"}, "///x/y"},
      {"file:/etc", {.scheme = "file", .path = "/etc", .omit_host = true}, "file:/etc"},
      {"file:///etc", {.scheme = "file", .path = "/etc"}, "file:///etc"},
      {"a?b?", {.path = "a", .raw_query = "b?"}, "a?b?"},
      {"a?", {.path = "a", .force_query = true}, "a?"},
      {"a b", {.path = "a b", .raw_path = "a b"}, "a%20b"},
      {"a/b:c", {.path = "a/b:c"}, "a/b:c"},
      {"", {}, ""},
      {"*", {.path = "*"}, "*"},
      {"http://h:/", {.scheme = "http", .host = "h:", .path = "/"}, "http://h:/"},
      {"http://h:0123/", {.scheme = "http", .host = "h:0123", .path = "/"}, "http://h:0123/"},
      {"http://[::1]:80/", {.scheme = "http", .host = "[::1]:80", .path = "/"}, "http://[::1]:80/"},
      {"http://[::ffff:1.2.3.4]/",
       {.scheme = "http", .host = "[::ffff:1.2.3.4]", .path = "/"},
       "http://[::ffff:1.2.3.4]/"},
      {"http://[fe80::1%25en0]/",
       {.scheme = "http", .host = "[fe80::1%en0]", .path = "/"},
       "http://[fe80::1%25en0]/"},
      {"http://[fe80::1%25%41%20b]/",
       {.scheme = "http", .host = "[fe80::1%A b]", .path = "/"},
       "http://[fe80::1%25A%20b]/"},
      {"http://a%C3%A9/", {.scheme = "http", .host = "a\xC3\xA9", .path = "/"}, "http://a%C3%A9/"},
      {"http://user:p%40ss@h/",
       {.scheme = "http", .user = Userinfo{"user", "p@ss"}, .host = "h", .path = "/"},
       "http://user:p%40ss@h/"},
      {"http://u@h",
       {.scheme = "http", .user = Userinfo{"u", std::nullopt}, .host = "h"},
       "http://u@h"},
      {"http://u:@h", {.scheme = "http", .user = Userinfo{"u", ""}, .host = "h"}, "http://u:@h"},
      {"http://a@b@h/",
       {.scheme = "http", .user = Userinfo{"a@b", std::nullopt}, .host = "h", .path = "/"},
       "http://a%40b@h/"},
      {"/a%2Fb", {.path = "/a/b", .raw_path = "/a%2Fb"}, "/a%2Fb"},
      {"x#", {.path = "x"}, "x"},
      {"x#a b", {.path = "x", .fragment = "a b", .raw_fragment = "a b"}, "x#a%20b"},
      {"x#a%2Fb", {.path = "x", .fragment = "a/b", .raw_fragment = "a%2Fb"}, "x#a%2Fb"},
      {"x#\t", {.path = "x", .fragment = "\t", .raw_fragment = "\t"}, "x#%09"},
      {"HTTPS+x-1.2://h?q=a%20b&c#f/?",
       {.scheme = "https+x-1.2", .host = "h", .raw_query = "q=a%20b&c", .fragment = "f/?"},
       "https+x-1.2://h?q=a%20b&c#f/?"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    const auto parsed = GoUrl::parse(test.input);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().display();
    EXPECT_EQ(*parsed, test.expected);
    EXPECT_EQ(parsed->to_go_string(), test.written_back);
    const auto read_back = GoUrl::parse(test.written_back);
    ASSERT_TRUE(read_back.has_value()) << read_back.error().display();
    // Only host and path are compared, since the raw forms may change: the path `/a b` is written,
    // and so read back, as `/a%20b`.
    EXPECT_EQ(read_back->host, parsed->host);
    EXPECT_EQ(read_back->path, parsed->path);
  }
}

TEST(GoUrlToGoString, APathBeginningWithTwoSlashesNeverReadsBackWithAHost) {
  struct Case {
    GoUrl url;
    std::string written;
  };
  // A path starting with two slashes would be taken for an authority if written as it is. Writing
  // the second slash as `%2F` prevents that: `//x` becomes `/%2Fx`, which reads back as the path
  // `//x` with an empty host.
  const std::vector<Case> cases = {
      {GoUrl::parse("http:/%2Fevil.example/a b").value(), "http:/%2Fevil.example/a%20b"},
      {GoUrl::parse("/%2Fevil.example/a b").value(), "/%2Fevil.example/a%20b"},
      {GoUrl::parse("file:/%2F%2Fx").value(), "file:/%2F%2Fx"},
      {GoUrl{.path = "//x"}, "/%2Fx"},
      {GoUrl{.scheme = "http", .path = "//x/y", .omit_host = true}, "http:/%2Fx/y"},
      {GoUrl{.scheme = "http", .path = "///x", .omit_host = true}, "http:/%2F/x"},
      // Without a scheme, a third "/" keeps the path from being read as an authority.
      {GoUrl{.path = "///x"}, "///x"},
      // With an authority written, the path's slashes stay as they are.
      {GoUrl{.scheme = "http", .path = "//x"}, "http:////x"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.written);
    // Guards the table itself: a row whose path did not start with two slashes would not test this
    // rule.
    EXPECT_EQ(test.url.path.substr(0, 2), "//");
    const std::string written = test.url.to_go_string();
    EXPECT_EQ(written, test.written);
    const auto read_back = GoUrl::parse(written);
    ASSERT_TRUE(read_back.has_value()) << read_back.error().display();
    EXPECT_EQ(read_back->host, "");
    EXPECT_EQ(read_back->path, test.url.path);
    // Writing the reparsed URL must give the same text again, so the form is stable after one
    // pass.
    EXPECT_EQ(read_back->to_go_string(), written);
  }
}

struct ParseErrorCase {
  std::string input;
  std::string message;
};

TEST(GoUrlParse, RefusesWithTheEarlierMessages) {
  const std::vector<ParseErrorCase> cases = {
      {":x", "missing protocol scheme"},
      {"1a:b", "first path segment in URL cannot contain colon"},
      {"1:b/c?x", "first path segment in URL cannot contain colon"},
      {"http://h:abc/", "invalid port \":abc\" after host"},
      {"http://[::1]x/", "invalid port \"x\" after host"},
      {"http://[1.2.3.4]/", "invalid IP-literal"},
      {"http://x[::1]/", "invalid IP-literal"},
      {"http://[::1/", "missing ']' in host"},
      {"http://[fe80::1%25]/", "invalid host: ParseAddr(\"fe80::1%\")"},
      {"http://[fe80::1%25a%25]/", "invalid host: ParseAddr(\"fe80::1%a%\")"},
      {"http://[zz]/", "invalid host: ParseAddr(\"zz\")"},
      {"http://[1.2.3.04]/", "invalid host: ParseAddr(\"1.2.3.04\")"},
      {"http://[1::2::3]/", "invalid host: ParseAddr(\"1::2::3\")"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid host: ParseAddr(\"1:2:3:4:5:6:7:8:9\")"},
      {"http://[1:2:3:4::5:6:7:8]/", "invalid host: ParseAddr(\"1:2:3:4::5:6:7:8\")"},
      {"http://[12345::]/", "invalid host: ParseAddr(\"12345::\")"},
      {"http://[fe80::1%25en%2F0]/", "invalid URL escape \"%2F\""},
      {"http://a%41b/", "invalid URL escape \"%41\""},
      {"http://a b/", "invalid character \" \" in host name"},
      {"http://us er@h/", "net/url: invalid userinfo"},
      {"http://us%zz@h/", "invalid URL escape \"%zz\""},
      {"/a%zz", "invalid URL escape \"%zz\""},
      {"/a%4", "invalid URL escape \"%4\""},
      {"/a%\xC3\xA9", "invalid URL escape \"%\xC3\xA9\""},
      {"/a%a\xC3\xA9", "invalid URL escape \"%a\xEF\xBF\xBD\""},
      {"a\tb", "net/url: invalid control character in URL"},
      {"a\x7F#b", "net/url: invalid control character in URL"},
      {"http://h/#%zz", "invalid URL escape \"%zz\""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    const auto parsed = GoUrl::parse(test.input);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().display(), test.message);
  }
}

TEST(GoUrlToGoString, GuardsAPathWhoseFirstSegmentHoldsAColon) {
  // Without the leading `./`, the text before the colon would be read back as a scheme. A colon
  // after the first slash, as in the next case, needs no guard.
  EXPECT_EQ(GoUrl{.path = "a:b/c"}.to_go_string(), "./a:b/c");
  EXPECT_EQ(GoUrl{.path = "a/b:c"}.to_go_string(), "a/b:c");
  // A slash is put between host and path, as otherwise the path would run on from the host and
  // read back as `hp`.
  EXPECT_EQ((GoUrl{.host = "h", .path = "p"}.to_go_string()), "//h/p");
  EXPECT_EQ((GoUrl{.scheme = "x", .omit_host = true}.to_go_string()), "x:");
}

TEST(GoUrlEscaped, KeepsTheRawFormOnlyWhenItIsFaithful) {
  // The raw form is kept when it is a valid encoding that decodes to the given value. `a%2Fb`
  // decodes to `a/b` and stays; in the next line it no longer matches `a/c`, so the value is
  // escaped afresh.
  EXPECT_EQ(GoUrl::escaped("a/b", "a%2Fb", EscapeMode::Path), "a%2Fb");
  EXPECT_EQ(GoUrl::escaped("a/c", "a%2Fb", EscapeMode::Path), "a/c");
  EXPECT_EQ(GoUrl::escaped("a b", "a b", EscapeMode::Path), "a%20b");
  // The raw text holds a broken escape and cannot be kept, so the percent sign of the value is
  // itself escaped as `%25`.
  EXPECT_EQ(GoUrl::escaped("a%zz", "a%zz", EscapeMode::Path), "a%25zz");
  EXPECT_EQ(GoUrl::escaped("!x", "%21x", EscapeMode::Path), "%21x");
  // A lone `*` stays as it is in a path, although the table below marks `*` as escaped in that
  // mode. Under `UserPassword` it is escaped.
  EXPECT_EQ(GoUrl::escaped("*", "", EscapeMode::Path), "*");
  EXPECT_EQ(GoUrl::escaped("*", "", EscapeMode::UserPassword), "%2A");
}

// One row of the escaping table: the bytes and whether each mode escapes them, in the order
// Path, Host, Zone, UserPassword, QueryComponent, Fragment.
struct EscapeRow {
  std::string bytes;
  std::array<bool, 6> escaped;
};

TEST(ShouldEscape, FollowsTheTablePerMode) {
  // The order here must match the columns of `EscapeRow::escaped`, because both are indexed by the
  // same `m`.
  constexpr std::array<EscapeMode, 6> kModes = {
      EscapeMode::Path,         EscapeMode::Host,           EscapeMode::Zone,
      EscapeMode::UserPassword, EscapeMode::QueryComponent, EscapeMode::Fragment};
  // The last row starts with a string built from one NUL, since a literal beginning with that byte
  // would be taken as empty.
  const std::vector<EscapeRow> rows = {
      {"azAZ09-._~", {false, false, false, false, false, false}},
      {"$&+,;=", {false, false, false, false, true, false}},
      {":", {false, false, false, true, true, false}},
      {"/@", {false, true, true, true, true, false}},
      {"?", {true, true, true, true, true, false}},
      {"!()*", {true, false, false, true, true, false}},
      {"'[]<>\"", {true, false, false, true, true, true}},
      {std::string(1, '\0') + "\x1F %#^`{}|\\\x7F\x80\xFF", {true, true, true, true, true, true}},
  };
  for (const auto& row : rows) {
    for (char c : row.bytes) {
      for (std::size_t m = 0; m < kModes.size(); ++m) {
        // The cast goes through `unsigned char` because plain `char` may be signed, and bytes such
        // as 0x80 would then become negative. The second cast, to `int`, prints the byte as a
        // number.
        EXPECT_EQ(should_escape(static_cast<unsigned char>(c), kModes[m]), row.escaped[m])
            << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " mode " << m;
      }
    }
  }
}

TEST(Escape, WritesUpperCaseHexEscapes) {
  // A slash stays in path mode but a question mark does not, as it would start the query.
  // Non-ASCII characters are escaped byte by byte.
  EXPECT_EQ(escape("a b/\xC3\xA9?", EscapeMode::Path), "a%20b/%C3%A9%3F");
  // A space is written as `%20` even in a query, although `unescape` in that mode also reads `+`
  // as a space.
  EXPECT_EQ(escape("a b&c=d", EscapeMode::QueryComponent), "a%20b%26c%3Dd");
  EXPECT_EQ(escape("u:p@h", EscapeMode::UserPassword), "u%3Ap%40h");
  EXPECT_EQ(escape("", EscapeMode::Host), "");
}

struct UnescapeCase {
  std::string text;
  EscapeMode mode;
  std::expected<std::string, Error> result;
};

TEST(Unescape, DecodesPerModeAndReportsTheFirstFault) {
  // Wraps a message as the failed result, so rows for success and failure share one type and are
  // compared alike.
  const auto fails = [](std::string message) { return std::unexpected(Error(std::move(message))); };
  // The mode decides which escapes may appear. For a host, `%25` and escapes of non-ASCII bytes
  // are decoded, but `%41` is refused; a zone accepts `%41` and `%20` but not `%2F`. Unescaped
  // bytes are checked too in these two modes, whereas path mode lets a bare space, `?` and `#`
  // through.
  const std::vector<UnescapeCase> cases = {
      {"a+b%20c", EscapeMode::QueryComponent, "a b c"},
      {"a+b", EscapeMode::Path, "a+b"},
      {"%c3%A9", EscapeMode::Path, "\xC3\xA9"},
      {"%FF", EscapeMode::Fragment, "\xFF"},
      {"%", EscapeMode::Path, fails("invalid URL escape \"%\"")},
      {"ab%4", EscapeMode::Path, fails("invalid URL escape \"%4\"")},
      {"%4G", EscapeMode::Path, fails("invalid URL escape \"%4G\"")},
      {"%zz%41", EscapeMode::Host, fails("invalid URL escape \"%zz\"")},
      {"%41", EscapeMode::Host, fails("invalid URL escape \"%41\"")},
      {"%25%C3%A9", EscapeMode::Host, "%\xC3\xA9"},
      {"\xC3\xA9", EscapeMode::Host, "\xC3\xA9"},
      {"a/b", EscapeMode::Host, fails("invalid character \"/\" in host name")},
      {"%20%41%25", EscapeMode::Zone, " A%"},
      {"%2F", EscapeMode::Zone, fails("invalid URL escape \"%2F\"")},
      {"a b", EscapeMode::Zone, fails("invalid character \" \" in host name")},
      {"a b/?#", EscapeMode::Path, "a b/?#"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(unescape(test.text, test.mode), test.result);
  }
}

TEST(ValidOptionalPort, AcceptsOnlyAColonAndDigits) {
  // No range is applied: an empty text, a lone colon, leading zeros and a number far above 65535
  // are accepted.
  for (const char* good : {"", ":", ":80", ":0123", ":99999999"}) {
    EXPECT_TRUE(valid_optional_port(good).has_value()) << good;
  }
  EXPECT_EQ(valid_optional_port("80").error().display(), "invalid port \"80\" after host");
  EXPECT_EQ(valid_optional_port(":8a").error().display(), "invalid port \":8a\" after host");
  EXPECT_EQ(valid_optional_port(":-1").error().display(), "invalid port \":-1\" after host");
}

TEST(ParseQuery, SplitsPairsInOrder) {
  using Pairs = std::vector<QueryPair>;
  // A repeated key keeps each of its values in place, so the result is an ordered list and not a
  // map.
  EXPECT_EQ(parse_query("a=1&b=2&a=3"), (Pairs{{"a", "1"}, {"b", "2"}, {"a", "3"}}));
  EXPECT_EQ(parse_query("a+b=c%20d"), (Pairs{{"a b", "c d"}}));
  // Empty pieces between separators are skipped, and a key without `=` gets an empty value.
  EXPECT_EQ(parse_query("&&x"), (Pairs{{"x", ""}}));
  // Only the first `=` splits a pair. A piece made of `=` alone is not empty, so it yields a pair
  // with empty key and value.
  EXPECT_EQ(parse_query("k=a=b&="), (Pairs{{"k", "a=b"}, {"", ""}}));
  // A byte that is not UTF-8 after decoding becomes U+FFFD instead of making the query fail.
  EXPECT_EQ(parse_query("x=%FF"), (Pairs{{"x", "\xEF\xBF\xBD"}}));
  EXPECT_EQ(parse_query(""), Pairs{});
}

TEST(ParseQuery, FailsWholeWithThePrevailingError) {
  // A semicolon error prevails over an escape error wherever it stands, here even in a later pair.
  // Among escape errors the first one counts, with a key examined before its value.
  EXPECT_EQ(parse_query("x=%zz&y=1;2").error().display(), "invalid semicolon separator in query");
  EXPECT_EQ(parse_query("a;b&x=%zz").error().display(), "invalid semicolon separator in query");
  EXPECT_EQ(parse_query("x=%zz&y=%qq").error().display(), "invalid URL escape \"%zz\"");
  EXPECT_EQ(parse_query("%zz=%qq").error().display(), "invalid URL escape \"%zz\"");
  // The valid pair before the fault is not handed back; the result is either the whole list or an
  // error.
  EXPECT_EQ(parse_query("ok=1&x=%q").error().display(), "invalid URL escape \"%q\"");
}

TEST(ParseQuery, LimitsTheNumberOfParameters) {
  // The limit counts pieces, including the empty ones that yield no pair. 9999 separators make
  // 10000 pieces, which is still accepted; one more makes 10001 and is refused.
  EXPECT_TRUE(parse_query(std::string(9999, '&')).has_value());
  EXPECT_EQ(parse_query(std::string(10000, '&')).error().display(),
            "number of URL query parameters exceeded limit");
}

}  // namespace
}  // namespace tessel::gocompat::url
