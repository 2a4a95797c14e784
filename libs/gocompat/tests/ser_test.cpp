/*
 * Checks the JSON writer by comparing whole output texts and error values. Two small records are
 * given `ValueWriter` specialisations, through which `to_vec_compact`, `to_vec_indent` and the
 * run-wise writer reach their members in order. Some tests drive `Compact`, `Seq` and `Map`
 * directly on a string instead, to see what has been written at a given moment, such as after a
 * failure or before a map ends. A writer flag read by `in_gocompat()` is shared between calls, so
 * its state is checked before, during and after writes.
 */
#include "tessel/gocompat/json/ser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessel::gocompat::json {
namespace {

using namespace std::string_literals;

// A record shaped like a checklist item, written member by member in its own order.
struct Item {
  std::string id;
  std::string text;
  bool done = false;
};

}  // namespace

// The unnamed namespace is closed around this because a specialisation has to sit in a namespace
// that encloses the primary template. It must also come before the first write of an `Item`.
template <>
struct ValueWriter<Item> {
  static WriteResult write(Compact& compact, const Item& item) {
    Struct object = compact.write_struct();
    // The first refused member ends the write at once, so neither later members nor the closing
    // brace are added after a failure.
    if (auto result = object.field("id", item.id); !result) return result;
    if (auto result = object.field("text", item.text); !result) return result;
    if (auto result = object.field("done", item.done); !result) return result;
    return object.end();
  }
};

namespace {

// A record with a float member that a write can refuse, between two members that are fine.
struct Positioned {
  std::string title;
  // NaN and the infinities are the values the writer refuses here; finite ones such as 2 go
  // through.
  double position = 0;
  std::vector<std::string> tags;
};

}  // namespace

template <>
struct ValueWriter<Positioned> {
  static WriteResult write(Compact& compact, const Positioned& record) {
    Struct object = compact.write_struct();
    if (auto result = object.field("title", record.title); !result) return result;
    // When this member is refused, the title and the key `"position":` are already in the output,
    // and `tags` is not reached.
    if (auto result = object.field("position", record.position); !result) return result;
    if (auto result = object.field("tags", record.tags); !result) return result;
    return object.end();
  }
};

namespace {

// `push_string` appends to its target, so starting from an empty string makes the result exactly
// the quoted text.
std::string pushed(std::string_view text) {
  std::string out;
  push_string(out, text);
  return out;
}

struct EscapeCase {
  std::string text;
  std::string written;  // without the surrounding quotation marks
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// `EscapeCase`. `PrintToString` shows control bytes in readable form when a row fails.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class PushStringEscapes : public testing::TestWithParam<EscapeCase> {};

// The quotation marks are added here, so a table row holds only what stands between them.
TEST_P(PushStringEscapes, WritesTheEarlierGenerationsEscapes) {
  EXPECT_EQ(pushed(GetParam().text), "\"" + GetParam().written + "\"");
}

// The NUL row needs the `s` suffix, because a plain literal would end at the NUL and give an empty
// string. The literal with `\xff` is split before `b`, since `b` is a hex digit and would be read
// as part of the escape. The last two rows are a sequence cut short, two bytes giving two U+FFFD,
// and an encoded surrogate, three bytes giving three.
INSTANTIATE_TEST_SUITE_P(
    Table, PushStringEscapes,
    testing::Values(EscapeCase{"", ""}, EscapeCase{"plain text", "plain text"},
                    EscapeCase{"say \"hi\"", R"(say \"hi\")"}, EscapeCase{"a\\b", R"(a\\b)"},
                    EscapeCase{"\b\t\n\f\r", R"(\b\t\n\f\r)"}, EscapeCase{"\x01", R"(\u0001)"},
                    EscapeCase{"\x1f", R"(\u001f)"}, EscapeCase{"\x0b", R"(\u000b)"},
                    EscapeCase{"\0"s, R"(\u0000)"},
                    EscapeCase{"a&b<c>d", R"(a\u0026b\u003cc\u003ed)"},
                    EscapeCase{"\u2028|\u2029", R"(\u2028|\u2029)"}, EscapeCase{"é€\x7f", "é€\x7f"},
                    EscapeCase{"a/b", "a/b"}, EscapeCase{"\U0001F600", "\U0001F600"},
                    // Bytes that are not UTF-8 become U+FFFD, one per byte.
                    EscapeCase{"a\xff"
                               "b",
                               "a\uFFFD"
                               "b"},
                    EscapeCase{"\xe2\x80", "\uFFFD\uFFFD"},
                    EscapeCase{"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"}));

// Four digits are a minimum width, not a fixed one: 0x1f gains two zeros, while 0x1f600 comes out
// with all five digits and is not split into a surrogate pair. The leading `x` shows that the
// function appends rather than replaces.
TEST(PushUnicodeEscape, PadsLowerCaseHexToFourDigits) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {0, R"(\u0000)"},      {0x1f, R"(\u001f)"},   {0x26, R"(\u0026)"},
      {0x2028, R"(\u2028)"}, {0xabcd, R"(\uabcd)"}, {0x1f600, R"(\u1f600)"}};
  for (const auto& [code, expected] : cases) {
    std::string out = "x";
    push_unicode_escape(out, code);
    EXPECT_EQ(out, "x" + expected);
  }
}

TEST(CompactWriter, WritesIntegersInPlainDecimal) {
  EXPECT_EQ(to_vec_compact(0).value(), "0");
  EXPECT_EQ(to_vec_compact(-1).value(), "-1");
  EXPECT_EQ(to_vec_compact(std::numeric_limits<std::int64_t>::min()).value(),
            "-9223372036854775808");
  EXPECT_EQ(to_vec_compact(std::numeric_limits<std::int64_t>::max()).value(),
            "9223372036854775807");
  // This value is above the largest signed 64-bit integer, so it comes out right only if unsigned
  // numbers are not passed through a signed type.
  EXPECT_EQ(to_vec_compact(std::numeric_limits<std::uint64_t>::max()).value(),
            "18446744073709551615");
}

TEST(CompactWriter, WritesScalarsOptionalsAndFloats) {
  EXPECT_EQ(to_vec_compact(true).value(), "true");
  EXPECT_EQ(to_vec_compact(false).value(), "false");
  EXPECT_EQ(to_vec_compact(nullptr).value(), "null");
  EXPECT_EQ(to_vec_compact("text").value(), R"("text")");
  // An optional without a value and one holding an empty string must stay distinct: the first is
  // `null`, the second a pair of quotation marks.
  EXPECT_EQ(to_vec_compact(std::optional<std::string>()).value(), "null");
  EXPECT_EQ(to_vec_compact(std::optional<std::string>("")).value(), R"("")");
  EXPECT_EQ(to_vec_compact(1.5).value(), "1.5");
  // A float with a whole value is written without a fraction or a decimal point.
  EXPECT_EQ(to_vec_compact(1024.0).value(), "1024");
}

// The number sits inside a record, so this also shows that a member's error comes out of the outer
// call with its text unchanged, including the sign of an infinity.
TEST(CompactWriter, RefusesNonFiniteFloatsWithTheirTexts) {
  const std::vector<std::pair<double, std::string>> cases = {
      {std::nan(""), "unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "unsupported value: inf"},
      {-std::numeric_limits<double>::infinity(), "unsupported value: -inf"}};
  for (const auto& [number, message] : cases) {
    const auto written = to_vec_indent(Positioned{"t", number, {"a"}});
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().display(), message);
  }
}

// The first element leaves `[1`. The second adds the comma, the brace, the title and the position
// key before NaN is refused. Nothing is rolled back or closed, so after a failure the target
// string holds a partial text that is not valid JSON.
TEST(CompactWriter, StopsAtTheFirstFailureWithoutWritingFurther) {
  std::string out;
  Compact compact(out);
  Seq array = compact.write_seq();
  ASSERT_TRUE(array.element(1).has_value());
  const WriteResult result = array.element(Positioned{"t", std::nan(""), {"never"}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), Error::unsupported("NaN"));
  EXPECT_EQ(out, R"([1,{"title":"t","position":)");
}

// The runs of a list, joined, whatever the parts it was measured in and the runs' length.
template <typename T>
std::expected<std::string, Error> joined_runs(const std::vector<T>& items, std::size_t parts,
                                              std::size_t run_bytes) {
  // Measuring can itself fail, because it meets the items the writer refuses; that error is
  // returned before any run is appended.
  auto runs = PlainCompactRuns<T>::measure(items, parts, run_bytes);
  if (!runs) return std::unexpected(runs.error());
  std::string text;
  for (std::size_t run = 0; run < runs->runs(); ++run) {
    const WriteResult written = runs->append(run, text);
    if (!written) return std::unexpected(written.error());
  }
  // The size announced after measuring must equal the bytes the runs really append, so a caller
  // can rely on it for the joined text.
  EXPECT_EQ(text.size(), runs->size()) << items.size() << " items";
  return text;
}

TEST(CompactWriter, WritesAListInRunsAsInOneText) {
  std::vector<Item> items;
  // The text mixes quotes, a line break and non-ASCII characters, so an item's written length
  // differs from its stored length and a size taken from the strings alone would be wrong.
  for (int index = 0; index < 1001; ++index) {
    items.push_back({"id-" + std::to_string(index), "<a & \"b\">\n\u00e9\u2028", index % 3 == 0});
  }
  // Each pair is an item count and a number of parts. The edges are an empty list, more parts than
  // items as in {1, 4}, zero parts, and counts that do not divide evenly, such as 1001 items in 7
  // parts.
  const std::vector<std::pair<std::size_t, std::size_t>> cases = {
      {0, 4}, {1, 4}, {2, 2}, {3, 2}, {10, 3}, {33, 1}, {1001, 0}, {1001, 1}, {1001, 4}, {1001, 7}};
  for (const auto& [count, parts] : cases) {
    const std::vector<Item> some(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count));
    // The three lengths run from zero, through a size that holds an item or so, to 1 MiB, which is
    // more than the whole list takes. The joined text must not depend on the choice.
    for (const std::size_t run_bytes : {std::size_t{0}, std::size_t{100}, std::size_t{1} << 20}) {
      EXPECT_EQ(joined_runs(some, parts, run_bytes), to_vec_plain_compact(some))
          << count << " items in " << parts << " parts, runs of " << run_bytes << " bytes";
    }
  }
  // Runs come near the length asked for (here about 20 items each).
  const auto runs = PlainCompactRuns<Item>::measure(items, 4, 1000);
  ASSERT_TRUE(runs.has_value());
  // The bounds allow about a tenth more runs than an exact division, plus two. For a text of 50000
  // bytes that means from 50 to 57 runs.
  EXPECT_GE(runs->runs(), runs->size() / 1000);
  EXPECT_LE(runs->runs(), runs->size() / 1000 + runs->size() / 10000 + 2);
  // The failure told is the first item's that fails, whichever part writes it first.
  std::vector<double> numbers(100, 0.5);
  // The two bad numbers lie far apart, so that with the list split in four they can fall to
  // different parts. The one at index 70 must be reported, not the one at 90.
  numbers[70] = std::nan("");
  numbers[90] = std::numeric_limits<double>::infinity();
  const auto written = PlainCompactRuns<double>::measure(numbers, 4, 10);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().display(), "unsupported value: NaN");
  // With the earlier number made finite, the infinity at index 90 becomes the first failure and
  // its text is the one reported.
  numbers[70] = 0.25;
  EXPECT_EQ(PlainCompactRuns<double>::measure(numbers, 4, 10).error().display(),
            "unsupported value: inf");
}

// The three containers iterate in different orders, yet the text must be the same, so the writer
// cannot rely on the container's own order. By bytes, `B` (0x42) comes before `a` (0x61), and `ab`
// falls between `a` and `b`.
TEST(CompactWriter, SortsMapKeysByBytes) {
  const std::unordered_map<std::string, int> unordered = {{"b", 1}, {"B", 2}, {"a", 3}, {"ab", 4}};
  const std::map<std::string, int> ordered(unordered.begin(), unordered.end());
  const std::map<std::string, int, std::greater<>> reversed(unordered.begin(), unordered.end());
  const std::string expected = R"({"B":2,"a":3,"ab":4,"b":1})";
  EXPECT_EQ(to_vec_compact(unordered).value(), expected);
  EXPECT_EQ(to_vec_compact(ordered).value(), expected);
  EXPECT_EQ(to_vec_compact(reversed).value(), expected);

  // The first byte of `é` in UTF-8 is 0xC3, above `z` at 0x7A. This map iterates with `é` first,
  // so the expected text again needs a fresh sort, and one that compares bytes as unsigned.
  const std::map<std::string, int, std::greater<>> non_ascii = {{"é", 1}, {"z", 2}};
  EXPECT_EQ(to_vec_compact(non_ascii).value(), R"({"z":2,"é":1})");
}

TEST(CompactWriter, MapEscapesKeysAndKeepsTheOrderOfEqualKeys) {
  std::string out;
  Compact compact(out);
  Map map = compact.write_map();
  ASSERT_TRUE(map.entry("b", 1).has_value());
  ASSERT_TRUE(map.entry("<", 2).has_value());
  // A repeated key is neither merged nor refused. Both entries are kept, and the sort must be
  // stable so that 1 stays before 3.
  ASSERT_TRUE(map.entry("b", 3).has_value());
  EXPECT_EQ(out, "");  // nothing is written before the map ends
  ASSERT_TRUE(map.end().has_value());
  EXPECT_EQ(out, R"({"\u003c":2,"b":1,"b":3})");
}

TEST(CompactWriter, WritesEmptyContainers) {
  EXPECT_EQ(to_vec_compact(std::vector<int>()).value(), "[]");
  EXPECT_EQ(to_vec_compact(std::map<std::string, int>()).value(), "{}");
  EXPECT_EQ(to_vec_compact(std::unordered_map<std::string, int>()).value(), "{}");
}

// Members keep the order in which the record's writer names them; they are not sorted as map keys
// are.
TEST(ToVecIndent, WritesARecordAsIndentedLines) {
  EXPECT_EQ(to_vec_indent(Item{"x", "a", false}).value(),
            "{\n  \"id\": \"x\",\n  \"text\": \"a\",\n  \"done\": false\n}");
}

TEST(ToVecIndent, KeepsEmptyContainersOnOneLine) {
  EXPECT_EQ(to_vec_indent(Positioned{"t", 2, {}}).value(),
            "{\n  \"title\": \"t\",\n  \"position\": 2,\n  \"tags\": []\n}");
  // The outer list holds one empty list, so only the outer brackets are spread over lines.
  EXPECT_EQ(to_vec_indent(std::vector<std::vector<int>>{{}}).value(), "[\n  []\n]");
  EXPECT_EQ(to_vec_indent(std::map<std::string, std::map<std::string, int>>{{"m", {}}}).value(),
            "{\n  \"m\": {}\n}");
}

// Brackets, commas, colons and escaped quotes within a string must not start a new line or change
// the depth. Only the real list of tags adds a level here.
TEST(ToVecIndent, KeepsPunctuationInsideStrings) {
  EXPECT_EQ(to_vec_indent(Positioned{"[a, {b}: \"c\"]", 1, {",:"}}).value(),
            "{\n  \"title\": \"[a, {b}: \\\"c\\\"]\",\n  \"position\": 1,\n  \"tags\": [\n"
            "    \",:\"\n  ]\n}");
}

TEST(ToVecIndent, RestoresTheWriterFlagOnEveryPath) {
  EXPECT_FALSE(in_gocompat());
  bool seen_inside = false;
  // Standing in for a value's writer, this notes the flag in the middle of a write. It also writes
  // `null`, so the call still yields a complete value.
  const auto spy = [&](Compact& compact) {
    seen_inside = in_gocompat();
    compact.write_null();
    return WriteResult();
  };
  EXPECT_EQ(to_vec_indent_with(spy).value(), "null");
  EXPECT_TRUE(seen_inside);
  EXPECT_FALSE(in_gocompat());

  // A refused value leaves by the error path, which has to put the flag back just as a finished
  // write does.
  EXPECT_FALSE(to_vec_indent(std::nan("")).has_value());
  EXPECT_FALSE(in_gocompat());

  {
    // The flag is already set when the nested write begins. That write must restore the state it
    // found rather than clear the flag; the flag goes down only when `outer` leaves its scope.
    InGocompat outer;
    EXPECT_TRUE(to_vec_indent(1).has_value());
    EXPECT_TRUE(in_gocompat());  // a nested call leaves the outer flag set
  }
  EXPECT_FALSE(in_gocompat());
}

TEST(ToVecIndent, WritesLargeAndSmallValuesInTurnWhole) {
  // Texts above and below the room a thread keeps between writes, in turns: each is written whole
  // whatever room the write before left or asked for.
  const std::vector<std::string> large(3000, std::string(500, 'x'));
  // This first text is the yardstick for the loop, which only compares writes with one another.
  // Its own shape is checked at the end.
  const std::string large_text = to_vec_compact(large).value();
  ASSERT_GT(large_text.size(), std::size_t{1} << 20);
  for (int turn = 0; turn < 3; ++turn) {
    EXPECT_EQ(to_vec_compact(large).value(), large_text);
    // A second large write directly after the first, then a small one, covers both a large text
    // following a large one and the change of size in each direction.
    EXPECT_EQ(to_vec_compact(large).value(), large_text);
    EXPECT_EQ(to_vec_indent(Item{"x", "a", false}).value(),
              "{\n  \"id\": \"x\",\n  \"text\": \"a\",\n  \"done\": false\n}");
  }
  EXPECT_EQ(large_text.front(), '[');
  // Each string takes 500 characters, two quotes and a comma, which is 503. The first has no comma
  // and the brackets add two, hence the one extra: 1509001 bytes, above 1 MiB.
  EXPECT_EQ(large_text.size(), 3000 * 503 + 1);
}

TEST(ToVecCompact, WritesATextLargerThanTheWriterGrowsItselfWhole) {
  // Once a text's next room would reach 32 MiB the writer grows it itself, before a member or an
  // element, and asks for huge pages: a text grown that way, and one whose room is asked for at
  // once from the write before, come out whole. A member's value longer than the room left is
  // still grown by the string.
  std::vector<std::string> parts(64'000, std::string(500, 'y'));
  // One element of 3 MiB among elements of 500 bytes is the value that can outgrow the room left.
  // The whole text comes to 35337229 bytes, past 32 MiB and within the 36 MiB reserved below.
  parts[2'000] = std::string(std::size_t{3} << 20, 'z');
  std::string expected;
  expected.reserve(std::size_t{36} << 20);
  expected += '[';
  for (const std::string& part : parts) {
    // A size of one means only the opening bracket is there, so the first element gets no comma.
    if (expected.size() > 1) expected += ',';
    expected += '"';
    expected += part;
    expected += '"';
  }
  expected += ']';
  ASSERT_GT(expected.size(), std::size_t{32} << 20);
  EXPECT_EQ(to_vec_compact(parts).value(), expected);
  // The repeat is a case of its own, since this write starts after one that needed the same large
  // room.
  EXPECT_EQ(to_vec_compact(parts).value(), expected);
}

}  // namespace
}  // namespace tessel::gocompat::json
