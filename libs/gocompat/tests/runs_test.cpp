// The codec's fast paths against their plain meaning: strings escaped and scanned in runs of
// several bytes, with the byte that ends a run at every position of the first few words; text
// laid out as it is written, against the indent pass over the compact text; and the flat map
// that holds dynamic objects.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/flat_map.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/indent.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::gocompat::json {
namespace {

// A byte or character that ends a run, as it stands in text and as push_string writes it.
struct Special {
  std::string_view text;
  std::string_view written;
};

// Not every entry changes. The two-byte \xC3\xA9 and the delete byte 0x7F are written as they
// stand, U+2028 is escaped although it is valid UTF-8, and the lone byte 0xFF becomes the
// replacement character EF BF BD.
constexpr Special kSpecials[] = {
    {"\"", "\\\""},           {"\\", "\\\\"},           {"\n", "\\n"},
    {"\x01", "\\u0001"},      {"<", "\\u003c"},         {"&", "\\u0026"},
    {">", "\\u003e"},         {"\xC3\xA9", "\xC3\xA9"}, {"\xE2\x80\xA8", "\\u2028"},
    {"\xFF", "\xEF\xBF\xBD"}, {"\x7F", "\x7F"},
};

TEST(RunsTest, EscapesTheByteThatEndsARunWhereverItStands) {
  for (const Special& special : kSpecials) {
    for (std::size_t length = 0; length <= 40; ++length) {
      // Padding of 0 to 40 bytes is split at every point, so each special stands at every offset
      // within several words and with every length of tail behind it. That is 861 strings for each
      // special. The letters a and b differ so that a run copied from the wrong side shows up.
      for (std::size_t at = 0; at <= length; ++at) {
        const std::string before(at, 'a');
        const std::string after(length - at, 'b');
        std::string written;
        push_string(written, before + std::string(special.text) + after);
        EXPECT_EQ(written, "\"" + before + std::string(special.written) + after + "\"")
            << "special " << special.written << " at " << at << " of " << length;
      }
    }
  }
}

TEST(RunsTest, ScansStringsWithAnEscapeOrAWideCharacterAtEveryPosition) {
  // A body is plain when its bytes are already its text. A valid wide character keeps it plain,
  // while an escape or a malformed byte does not, because reading must then build other text. The
  // three bytes of an encoded surrogate, ED A0 80, count as malformed one by one and give three
  // replacement characters.
  struct Case {
    std::string_view body;  // as it stands in the input
    std::string_view text;  // what reading it gives
    bool plain;
  };
  const Case cases[] = {
      {"x", "x", true},
      {"\\n", "\n", false},
      {"\\u00e9", "\xC3\xA9", false},
      {"\xC3\xA9", "\xC3\xA9", true},
      {"\xC3", "\xEF\xBF\xBD", false},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
      {"\xFF", "\xEF\xBF\xBD", false},
      {"\x7F", "\x7F", true},
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at <= 34; ++at) {
      const std::string before(at, 'a');
      const std::string input = "\"" + before + std::string(c.body) + "bb\"";
      auto tree = scan(input);
      ASSERT_TRUE(tree) << input;
      EXPECT_EQ(tree->root().is_plain_string(), c.plain) << input;
      EXPECT_EQ(from_slice<std::string>(input).value(), before + std::string(c.text) + "bb");
    }
  }
  for (std::size_t at = 0; at <= 34; ++at) {
    const std::string input = "\"" + std::string(at, 'a') + "\x01\"";
    // The reported offset lies just past the control byte: one for the opening quote, at letters,
    // and one for the byte itself. With no letters that is byte 2.
    EXPECT_EQ(scan(input).error().display(),
              "invalid JSON at byte " + std::to_string(at + 2) + ": control character in string")
        << input;
  }
}

TEST(RunsTest, SkipsIndentationOfEveryLength) {
  for (std::size_t spaces = 0; spaces <= 40; ++spaces) {
    const std::string indentation = "\n" + std::string(spaces, ' ');
    // Every gap between tokens gets the same newline and run of spaces. The tab before the 2 ends
    // one of these runs with a different whitespace byte, which must be skipped too.
    const std::string input = "{" + indentation + "\"a\": [" + indentation + "1," + indentation +
                              "\t2" + indentation + "]" + indentation + "}" + indentation;
    auto value = from_slice<std::map<std::string, std::vector<double>>>(input);
    ASSERT_TRUE(value) << input;
    EXPECT_EQ(value->at("a"), (std::vector<double>{1, 2}));
  }
  // Two brackets and twenty spaces stand before the x, so it is at byte 22. Skipping whitespace
  // must stop exactly on it.
  const std::string trailing = "[]" + std::string(20, ' ') + "x";
  EXPECT_EQ(scan(trailing).error().display(),
            "invalid JSON at byte 22: text after the top-level value");
}

TEST(RunsTest, LaysOutAsItWritesWhatTheIndentPassMakesOfTheCompactText) {
  // Empty containers stay on one line in the indented form, and the string holds a comma, a colon
  // and braces that must not be taken for structure.
  GoAny::Object nested{{"empty", GoAny::object()},
                       {"list", GoAny::array({GoAny::number(1), GoAny::array(), GoAny::null()})},
                       {"text", GoAny::string("a, b: {c}")}};
  const GoAny value = GoAny::array(
      {GoAny::object(nested), GoAny::array({GoAny::object(nested)}), GoAny::boolean(true)});
  auto indented = to_vec_indent(value);
  auto compact = to_vec_compact(value);
  ASSERT_TRUE(indented && compact);
  EXPECT_EQ(*indented, indent(*compact));

  // Deeper than the indentation written in one piece, with keys written as they stand and keys
  // that need escaping.
  GoAny deep = GoAny::string("leaf");
  // Each turn wraps the value in an object inside an array, two levels at a time, so after 14
  // turns the members made at level 0 stand 28 levels deep, behind 56 spaces. Even levels use the
  // key that needs escaping, odd ones the plain key.
  for (int level = 0; level < 14; ++level) {
    GoAny::Object members{{level % 2 == 0 ? "k<\"\xC3\xA9\u2028>" : "plain", deep},
                          {"n", GoAny::number(level)}};
    deep = GoAny::array({GoAny::object(std::move(members)), GoAny::array()});
  }
  auto deep_indented = to_vec_indent(deep);
  auto deep_compact = to_vec_compact(deep);
  ASSERT_TRUE(deep_indented && deep_compact);
  EXPECT_EQ(*deep_indented, indent(*deep_compact));
  EXPECT_NE(deep_compact->find("\"k\\u003c\\\"\xC3\xA9\\u2028\\u003e\":"), std::string::npos);
  EXPECT_NE(deep_indented->find("\n" + std::string(2 * 28, ' ') + "\"n\": 0"), std::string::npos);

  // The map runs backwards, from c to a, yet a, b, c is expected below, so the order of the output
  // does not come from the order of iteration. The empty RawJson is written as null here, since no
  // field rule applies to map values.
  std::map<std::string, RawJson, std::greater<>> raw{
      {"a", RawJson(R"( { "x" : [1, {"y":[]}], "z":"q , r" } )")},
      {"b", RawJson("[]")},
      {"c", RawJson()}};
  std::vector<decltype(raw)> lists{raw, {}};
  auto raw_indented = to_vec_indent(lists);
  auto raw_compact = to_vec_compact(lists);
  ASSERT_TRUE(raw_indented && raw_compact);
  EXPECT_EQ(*raw_indented, indent(*raw_compact));
  EXPECT_EQ(*raw_indented, R"([
  {
    "a": {
      "x": [
        1,
        {
          "y": []
        }
      ],
      "z": "q , r"
    },
    "b": [],
    "c": null
  },
  {}
])");
}

TEST(RunsTest, FlatMapKeepsKeysUniqueAndInByteOrder) {
  FlatMap<int> map{{"b", 1}, {"a", 2}, {"b", 3}};
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("b"), 1);  // the first of equal keys is kept
  // Three ways in, with different effects on a present key: insert_or_assign replaces the value,
  // try_emplace leaves it alone, so c stays 5, and operator[] gives a reference to assign through.
  map.insert_or_assign("a", 4);
  map.try_emplace("c", 5);
  map.try_emplace("c", 6);
  map["\xC3\xA9"] = 7;
  map["B"] = 8;
  EXPECT_EQ(map.erase("zz"), 0u);
  EXPECT_EQ(map.erase("b"), 1u);
  // Copied into a vector so that the order is compared as well as the content: B, a, c, then the
  // key that starts with 0xC3.
  std::vector<std::pair<std::string, int>> members(map.begin(), map.end());
  EXPECT_EQ(members, (std::vector<std::pair<std::string, int>>{
                         {"B", 8}, {"a", 4}, {"c", 5}, {"\xC3\xA9", 7}}));
  EXPECT_FALSE(map.contains("b"));
  EXPECT_THROW((void)map.at("b"), std::out_of_range);
}

// When reading, the last of equal keys wins, while a FlatMap built from a list keeps the first.
// The later value replaces the earlier one whole: a ends as {"y":2}, with no x merged in.
TEST(RunsTest, ReadsUnsortedAndRepeatedKeysOfDynamicObjects) {
  auto value = from_slice<GoAny>(R"({"b": 1, "a": {"x": 1}, "b": [2], "a": {"y": 2}})");
  ASSERT_TRUE(value);
  EXPECT_EQ(to_vec_compact(*value).value(), R"({"a":{"y":2},"b":[2]})");
}

}  // namespace
}  // namespace tessel::gocompat::json
