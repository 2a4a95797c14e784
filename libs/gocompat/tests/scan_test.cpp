/*
 * Scans JSON text and checks what comes back: either a tree whose Raw nodes give the kind, the
 * exact slice of the input and the children, or one error with a reason and a byte offset.
 * Scanning only finds the bounds of strings, so string_body still holds the escapes, and unquote,
 * tested further down with its helper hex4, turns such a body into text. Limits on nesting and
 * input size are tested at their edges. The nesting tests run on a small stack and the size test
 * on unreadable memory, so recursion or an early read would crash them.
 */
#include "tessel/gocompat/json/scan.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>
#include <vector>

#include "tessel/test_support/small_stack.hpp"

namespace tessel::gocompat::json {
namespace {

// The reason is only a view, so it must point at text that outlives the case, as the reason
// constants do. The input is a string of its own.
struct SyntaxCase {
  std::string input;
  std::size_t offset;
  std::string_view reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SyntaxCase. Without it, a failing case would be shown as raw bytes of the struct.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << '\'' << c.input << '\''; }

class ScanSyntaxError : public testing::TestWithParam<SyntaxCase> {};

TEST_P(ScanSyntaxError, FailsWithReasonAtOffset) {
  const SyntaxCase& c = GetParam();
  const auto scanned = scan(c.input);
  ASSERT_FALSE(scanned.has_value());
  // The expected text is built through Error::syntax, so the cases depend on the offset and reason
  // but not on how display words them.
  EXPECT_EQ(scanned.error().display(), Error::syntax(c.offset, c.reason).display());
}

using namespace std::string_literals;

// Offsets follow two conventions. A missing value, key or digit and trailing text are reported at
// the offending byte, and a bad literal at its first letter: "[tru]" gives 1. Colon, separator and
// string errors are reported just past the byte that was read: in "[1 2]" the 2 is byte 3 and the
// offset is 4. Where the input runs out, the offset is its length in both, as in "[1" with 2. A
// new case has to pick the offset that fits its reason.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ScanSyntaxError,
    testing::Values(
        // Values.
        SyntaxCase{"", 0, reason::kExpectedValue}, SyntaxCase{"   ", 3, reason::kExpectedValue},
        SyntaxCase{"True", 0, reason::kExpectedValue}, SyntaxCase{"+1", 0, reason::kExpectedValue},
        SyntaxCase{".5", 0, reason::kExpectedValue}, SyntaxCase{"]", 0, reason::kExpectedValue},
        SyntaxCase{"\xC3\xA9", 0, reason::kExpectedValue},
        SyntaxCase{"[", 1, reason::kExpectedValue}, SyntaxCase{"[1,]", 3, reason::kExpectedValue},
        SyntaxCase{"[1, ", 4, reason::kExpectedValue},
        SyntaxCase{"{\"a\":}", 5, reason::kExpectedValue},
        // Literals.
        SyntaxCase{"nul", 0, reason::kInvalidLiteral},
        SyntaxCase{"[tru]", 1, reason::kInvalidLiteral},
        SyntaxCase{"fals", 0, reason::kInvalidLiteral},
        SyntaxCase{"nulL", 0, reason::kInvalidLiteral},
        SyntaxCase{"nullx", 4, reason::kTrailingText},
        SyntaxCase{"[truex]", 6, reason::kExpectedArraySeparator},
        // Numbers.
        SyntaxCase{"-", 1, reason::kExpectedDigit}, SyntaxCase{"-a", 1, reason::kExpectedDigit},
        SyntaxCase{"1.", 2, reason::kExpectedDigit}, SyntaxCase{"1.e5", 2, reason::kExpectedDigit},
        SyntaxCase{"1e", 2, reason::kExpectedDigit}, SyntaxCase{"1e+", 3, reason::kExpectedDigit},
        SyntaxCase{"1E-x", 3, reason::kExpectedDigit}, SyntaxCase{"[-]", 2, reason::kExpectedDigit},
        SyntaxCase{"01", 1, reason::kTrailingText}, SyntaxCase{"-01", 2, reason::kTrailingText},
        SyntaxCase{"1 2", 2, reason::kTrailingText},
        SyntaxCase{"{} \n x", 5, reason::kTrailingText},
        // Arrays.
        SyntaxCase{"[1 2]", 4, reason::kExpectedArraySeparator},
        SyntaxCase{"[1", 2, reason::kExpectedArraySeparator},
        SyntaxCase{"[1  ", 4, reason::kExpectedArraySeparator},
        SyntaxCase{"[1}", 3, reason::kExpectedArraySeparator},
        // Objects.
        SyntaxCase{"{\"a\" 1}", 6, reason::kExpectedColon},
        SyntaxCase{"{\"a\"", 4, reason::kExpectedColon},
        SyntaxCase{"{\"a\"  ", 6, reason::kExpectedColon},
        SyntaxCase{"{1:2}", 1, reason::kExpectedKey}, SyntaxCase{"{", 1, reason::kExpectedKey},
        SyntaxCase{"{ ", 2, reason::kExpectedKey},
        SyntaxCase{"{\"a\":1,}", 7, reason::kExpectedKey},
        SyntaxCase{"{\"a\":1, ", 8, reason::kExpectedKey},
        SyntaxCase{"{\"a\":1 x}", 8, reason::kExpectedObjectSeparator},
        SyntaxCase{"{\"a\":1", 6, reason::kExpectedObjectSeparator},
        SyntaxCase{"{\"a\":1]", 7, reason::kExpectedObjectSeparator},
        // Strings.
        SyntaxCase{"\"ab\x01\"", 4, reason::kControlCharacter},
        SyntaxCase{"\"\t\"", 2, reason::kControlCharacter},
        SyntaxCase{"\"\\x\"", 3, reason::kInvalidEscape},
        SyntaxCase{"\"\\", 2, reason::kInvalidEscape},
        SyntaxCase{"\"\\U0041\"", 3, reason::kInvalidEscape},
        SyntaxCase{"\"\\u12G4\"", 6, reason::kInvalidUnicodeEscape},
        SyntaxCase{"\"\\uZ\"", 4, reason::kInvalidUnicodeEscape},
        SyntaxCase{"\"\\u12", 5, reason::kInvalidUnicodeEscape},
        SyntaxCase{"\"\\u", 3, reason::kInvalidUnicodeEscape},
        SyntaxCase{"\"abc", 4, reason::kUnterminatedString},
        SyntaxCase{"\"", 1, reason::kUnterminatedString},
        SyntaxCase{"\"\\\"", 3, reason::kUnterminatedString},
        // Long strings go through the word-at-a-time path.
        SyntaxCase{"\"0123456789abcdef\x1f", 18, reason::kControlCharacter},
        SyntaxCase{"\"0123456789abcdef0123456789", 27, reason::kUnterminatedString},
        SyntaxCase{"[\"0123456789abc\\q0123456789\"]", 17, reason::kInvalidEscape},
        SyntaxCase{"{\"0123456789\xff\xfe\x80\x7f\x1f\"", 17, reason::kControlCharacter}));

TEST(Scan, KindsAndSlices) {
  // The text starts and ends with one space, and a line break falls between two members, so the
  // slices below also show where whitespace is cut off.
  const std::string input = R"( {"n": null, "t": true, "f": false, "x": -0.5e-7,
    "s": "a\"b\u00e9", "a": [ 1 , [ ] , { } ], "o": {"k": "v"}} )";
  const auto scanned = scan(input);
  ASSERT_TRUE(scanned.has_value()) << scanned.error().display();
  const Raw root = scanned->root();
  ASSERT_EQ(root.kind(), RawKind::Object);
  // The slice of a value runs from its first to its last byte, so the outer spaces are gone while
  // everything between the braces is kept.
  EXPECT_EQ(root.slice(), input.substr(1, input.size() - 2));
  ASSERT_EQ(root.size(), 7u);

  const std::vector<std::string_view> keys = {"n", "t", "f", "x", "s", "a", "o"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(root.member_key(i).kind(), RawKind::String);
    // Keys are string nodes like any other, and string_body gives them without their quotes.
    EXPECT_EQ(root.member_key(i).string_body(), keys[i]);
  }
  EXPECT_TRUE(root.member_value(0).is_null());
  EXPECT_EQ(root.member_value(0).slice(), "null");
  EXPECT_EQ(root.member_value(1).kind(), RawKind::Bool);
  EXPECT_TRUE(root.member_value(1).bool_value());
  EXPECT_EQ(root.member_value(1).slice(), "true");
  EXPECT_FALSE(root.member_value(2).bool_value());
  EXPECT_EQ(root.member_value(2).slice(), "false");
  EXPECT_EQ(root.member_value(3).kind(), RawKind::Number);
  EXPECT_EQ(root.member_value(3).slice(), "-0.5e-7");
  EXPECT_EQ(root.member_value(4).slice(), R"("a\"b\u00e9")");
  // Only the quotes are dropped here. The escapes stay as they stand in the input, since decoding
  // them is left to unquote.
  EXPECT_EQ(root.member_value(4).string_body(), R"(a\"b\u00e9)");

  const Raw array = root.member_value(5);
  ASSERT_EQ(array.kind(), RawKind::Array);
  // Whitespace inside a container stays in its slice, because a slice is a stretch of the input
  // and not text written anew.
  EXPECT_EQ(array.slice(), "[ 1 , [ ] , { } ]");
  ASSERT_EQ(array.size(), 3u);
  EXPECT_EQ(array.element(0).slice(), "1");
  EXPECT_EQ(array.element(1).kind(), RawKind::Array);
  EXPECT_EQ(array.element(1).slice(), "[ ]");
  EXPECT_EQ(array.element(1).size(), 0u);
  EXPECT_EQ(array.element(2).kind(), RawKind::Object);
  EXPECT_EQ(array.element(2).slice(), "{ }");
  EXPECT_EQ(array.element(2).size(), 0u);

  const Raw object = root.member_value(6);
  EXPECT_EQ(object.slice(), R"({"k": "v"})");
  ASSERT_EQ(object.size(), 1u);
  EXPECT_EQ(object.member_value(0).string_body(), "v");
}

TEST(Scan, ScalarRootsAndNumberForms) {
  // Numbers are kept as text. -9007199254740993 is one past what a double holds exactly, so it
  // comes back digit for digit only if scanning does not convert it.
  for (const std::string_view value : {"0", "-0", "0.5e-7", "12E+3", "1.25", "-9007199254740993",
                                       R"("")", R"("\/\b\f\n\r\t\\\"")", "true", "null"}) {
    // All four JSON whitespace bytes stand in front and two behind, and none of them may end up in
    // the slice of the root.
    const std::string input = " \t\r\n" + std::string(value) + "\n ";
    const auto scanned = scan(input);
    ASSERT_TRUE(scanned.has_value()) << value << ": " << scanned.error().display();
    EXPECT_EQ(scanned->root().slice(), value);
  }
}

// The scanner keeps both members and takes no side. Which of them counts is settled by whoever
// reads the tree.
TEST(Scan, DuplicateKeysStayInOrder) {
  const auto scanned = scan(R"({"a":1,"a":2})");
  ASSERT_TRUE(scanned.has_value());
  const Raw root = scanned->root();
  ASSERT_EQ(root.size(), 2u);
  EXPECT_EQ(root.member_key(0).string_body(), "a");
  EXPECT_EQ(root.member_value(0).slice(), "1");
  EXPECT_EQ(root.member_key(1).string_body(), "a");
  EXPECT_EQ(root.member_value(1).slice(), "2");
}

// Malformed UTF-8 is no syntax error: the scanner rejects only control characters below 0x20
// inside strings and passes these bytes on. They turn into replacement characters only when the
// body is decoded.
TEST(Scan, BytesAboveAsciiAndDeleteBelongToStrings) {
  const std::string input = "[\"\xff\xc0\x7f\xe2\x82\"]";
  const auto scanned = scan(input);
  ASSERT_TRUE(scanned.has_value()) << scanned.error().display();
  EXPECT_EQ(scanned->root().element(0).string_body(), "\xff\xc0\x7f\xe2\x82");
}

TEST(Scan, WideArraysAndObjectsKeepEveryChild) {
  std::string input = "[";
  for (int i = 0; i < 5000; ++i) {
    const std::string n = std::to_string(i);
    // Each element brings nested children of its own, so the children of the outer array do not
    // simply follow one another in the text. Element 7 reads {"n":7,"a":[[7]]}.
    input += (i ? "," : "") + ("{\"n\":" + n + ",\"a\":[[" + n + "]]}");
  }
  input += "]";
  const auto scanned = scan(input);
  ASSERT_TRUE(scanned.has_value()) << scanned.error().display();
  const Raw root = scanned->root();
  ASSERT_EQ(root.size(), 5000u);
  // A step of 997 looks at six elements, from 0 to 4985, which is enough to notice children that
  // were lost or shifted.
  for (std::size_t i = 0; i < root.size(); i += 997) {
    const Raw element = root.element(i);
    ASSERT_EQ(element.size(), 2u);
    EXPECT_EQ(element.member_value(0).slice(), std::to_string(i));
    EXPECT_EQ(element.member_value(1).element(0).slice(), "[" + std::to_string(i) + "]");
  }
}

// Wraps the innermost text in depth brackets, so nested(2, "1") is [[1]]. With empty innermost
// text the deepest array is itself empty, and the nesting is still exactly depth.
std::string nested(std::size_t depth, std::string_view innermost) {
  std::string input(depth, '[');
  input += innermost;
  input.append(depth, ']');
  return input;
}

// Every member starts at a value the test refuses, including innermost_size at 1, so a step that
// is not reached shows up as a failure.
struct DeepScanResult {
  bool ok_at_limit = false;
  std::size_t innermost_size = 1;
  bool too_deep_past_limit = false;
  bool too_deep_past_limit_empty = false;
  bool too_deep_objects = false;
};

// Scans and frees the deepest documents on a thread with a small stack: neither may recurse.
void* scan_deep_documents(void* out) {
  auto& result = *static_cast<DeepScanResult*>(out);
  {
    // The block frees the deepest tree and its input here, on the small stack, before the next
    // documents are built.
    const std::string input = nested(kMaxNesting, "");
    const auto scanned = scan(input);
    result.ok_at_limit = scanned.has_value();
    if (scanned) {
      // Walks down with a loop, since a recursive helper would itself use up the small stack. It
      // stops at the first node without children, which should be the empty innermost array.
      Raw value = scanned->root();
      while (value.size() > 0) value = value.element(0);
      result.innermost_size = value.size();
    }
  }
  // One level too many has to fail whether the last array holds a value or is empty, so both forms
  // are tried.
  result.too_deep_past_limit = scan(nested(kMaxNesting + 1, "1")).error() == Error::too_deep();
  result.too_deep_past_limit_empty = scan(nested(kMaxNesting + 1, "")).error() == Error::too_deep();
  std::string objects;
  // The limit is filled with objects and the {} after them is one level more. The closing braces
  // can be left out because the scan must stop at that last opening brace; going on would give a
  // syntax error instead.
  for (std::size_t i = 0; i < kMaxNesting; ++i) objects += "{\"k\":";
  objects += "{}";
  result.too_deep_objects = scan(objects).error() == Error::too_deep();
  return nullptr;
}

TEST(Scan, NestingLimitOnASmallStack) {
  DeepScanResult result;
  // The scans only fill in result; the expectations follow back in the test, once the call is
  // over.
  test_support::run_on_small_stack([&] { scan_deep_documents(&result); });

  EXPECT_TRUE(result.ok_at_limit);
  EXPECT_EQ(result.innermost_size, 0u);
  EXPECT_TRUE(result.too_deep_past_limit);
  EXPECT_TRUE(result.too_deep_past_limit_empty);
  EXPECT_TRUE(result.too_deep_objects);
}

TEST(Scan, RefusesAnInputTooLargeForItsOffsetsBeforeReadingIt) {
  // Address space the input seems to fill; never touched, so it costs no memory.
  const std::size_t size = kMaxScannedInput + 1;
  // PROT_NONE makes any access to these pages a fault. The test can therefore only pass if the
  // length is checked before the first byte is read.
  void* const pages =
      mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // mmap reports failure with MAP_FAILED, which is not a null pointer.
  ASSERT_NE(pages, MAP_FAILED);
  const auto scanned = scan(std::string_view(static_cast<const char*>(pages), size));
  // Unmapped before the checks, because a failing ASSERT returns at once and would leave the range
  // mapped.
  munmap(pages, size);
  ASSERT_FALSE(scanned.has_value());
  EXPECT_EQ(scanned.error().display(), "unsupported value: JSON text of 512 MiB or more");
}

// The x stands right behind the brackets, at index kMaxNesting when that many precede it, which is
// the offset expected in the second check.
TEST(Scan, NestingLimitIsCheckedBeforeLaterSyntax) {
  // The 10001st bracket fails before the broken text after it is looked at.
  EXPECT_EQ(scan(nested(kMaxNesting + 1, "x")).error(), Error::too_deep());
  // Within the limit, the syntax error wins.
  EXPECT_EQ(scan(nested(kMaxNesting, "x")).error(),
            Error::syntax(kMaxNesting, reason::kExpectedValue));
}

// The body is what stands between the quotes, without them. Both members are strings with a length
// of their own, so the expected text can be a single NUL byte, written "\0"s.
struct UnquoteCase {
  std::string body;
  std::string text;
};

// PrintToString shows bytes that cannot be printed as escapes, so a failing case stays readable.
void PrintTo(const UnquoteCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.body); }

class Unquote : public testing::TestWithParam<UnquoteCase> {};

TEST_P(Unquote, DecodesBody) { EXPECT_EQ(unquote(GetParam().body), GetParam().text); }

// Two surrogate escapes join into one character: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
// U+1F600, four bytes in UTF-8. A half without its partner becomes one replacement character, and
// what follows is read afresh, so D83D D83D DE00 gives a replacement and then the joined pair.
// Malformed bytes are replaced one by one. Some expected texts are split in two literals because a
// letter such as b right after \xa9 would be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Escapes, Unquote,
    testing::Values(UnquoteCase{"", ""}, UnquoteCase{"plain text", "plain text"},
                    UnquoteCase{R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
                    UnquoteCase{R"(a\u00e9b)",
                                "a\xc3\xa9"
                                "b"},
                    UnquoteCase{R"(\u20AC\u20ac)", "\xe2\x82\xac\xe2\x82\xac"},
                    UnquoteCase{R"(\u0000)", "\0"s},
                    UnquoteCase{R"(\uD83D\uDE00)", "\xf0\x9f\x98\x80"},
                    UnquoteCase{R"(\ud83d\ude00!)", "\xf0\x9f\x98\x80!"},
                    UnquoteCase{R"(\uD83D)", "\xef\xbf\xbd"},
                    UnquoteCase{R"(\uDE00\uD83D)", "\xef\xbf\xbd\xef\xbf\xbd"},
                    UnquoteCase{R"(\uD83DA)",
                                "\xef\xbf\xbd"
                                "A"},
                    UnquoteCase{R"(\uD83D\n)", "\xef\xbf\xbd\n"},
                    UnquoteCase{R"(\uD83D\u0041)",
                                "\xef\xbf\xbd"
                                "A"},
                    UnquoteCase{R"(\uD83D\uD83D\uDE00)", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
                    UnquoteCase{R"(\uDBFF\uDFFF)", "\xf4\x8f\xbf\xbf"},
                    UnquoteCase{"\xff", "\xef\xbf\xbd"}, UnquoteCase{"\xc0", "\xef\xbf\xbd"},
                    UnquoteCase{"a\xe2\x82\\nb", "a\xef\xbf\xbd\xef\xbf\xbd\nb"},
                    UnquoteCase{"\xc3\xa9\\t\xf0\x9f\x98\x80", "\xc3\xa9\t\xf0\x9f\x98\x80"}));

// Existing text in the output is kept, so a caller that reuses a buffer has to clear it first.
TEST(Unquote, AppendsToExistingText) {
  std::string out = "x";
  unquote_into(out, R"(\u0041b)");
  EXPECT_EQ(out, "xAb");
}

// Only the first four characters count: "12aB5" gives 0x12AB and the 5 is ignored. Shorter input
// gives nullopt, and so does a sign, which common number parsers would accept. Zero is a valid
// result, so test for nullopt and not for 0.
TEST(Hex4, ReadsExactlyFourDigits) {
  EXPECT_EQ(hex4("0000"), 0);
  EXPECT_EQ(hex4("ffff"), 0xFFFF);
  EXPECT_EQ(hex4("FfFf"), 0xFFFF);
  EXPECT_EQ(hex4("12aB5"), 0x12AB);
  EXPECT_EQ(hex4("d83d"), 0xD83D);
  EXPECT_EQ(hex4("123"), std::nullopt);
  EXPECT_EQ(hex4(""), std::nullopt);
  EXPECT_EQ(hex4("12G4"), std::nullopt);
  EXPECT_EQ(hex4("-123"), std::nullopt);
  EXPECT_EQ(hex4("+123"), std::nullopt);
}

// The names are in lower case, and true and false share the one name bool.
TEST(KindName, NamesEveryKind) {
  EXPECT_EQ(kind_name(RawKind::Null), "null");
  EXPECT_EQ(kind_name(RawKind::Bool), "bool");
  EXPECT_EQ(kind_name(RawKind::Number), "number");
  EXPECT_EQ(kind_name(RawKind::String), "string");
  EXPECT_EQ(kind_name(RawKind::Array), "array");
  EXPECT_EQ(kind_name(RawKind::Object), "object");
}

}  // namespace
}  // namespace tessel::gocompat::json
