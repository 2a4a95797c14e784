// Reading the page's content inputs: free-form content (none or a map) and a new node's
// description in its object and array forms, with the reader's texts for what does not read.
#include "tessel/dto/content_inputs.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace tessel::dto::content {
namespace {

using gocompat::json::GoAny;
using nlohmann::json;

// A successful read gives "read", so a case that should be refused shows up as a text mismatch in
// the tables.
std::string refusal(const std::string& text) {
  auto read = CreateNodeRequestDto::read(json::parse(text));
  return read ? "read" : read.error().display();
}

TEST(ContentInput, NullAndAMapAreDifferentInputs) {
  auto none = ContentDto::read(json());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->map);

  // An empty object gives a map that is present and empty, unlike null, which leaves `map` unset.
  auto empty = ContentDto::read(json::object());
  ASSERT_TRUE(empty && empty->map);
  EXPECT_TRUE(empty->map->empty());

  auto full = ContentDto::read(json::parse(R"({"b": {"z": 1, "a": [true, null]}, "A": 1.5,
      "big": 9007199254740993, " k ": "v"})"));
  ASSERT_TRUE(full && full->map);
  const domain::AttributeMap& map = *full->map;
  std::string keys;
  for (const auto& [key, value] : map) keys += "[" + key + "]";
  // Keys come in byte order and not input order: the space is 0x20, A is 0x41 and b is 0x62, and
  // "b" precedes "big" as its prefix. The spaces in " k " stay.
  EXPECT_EQ(keys, "[ k ][A][b][big]");
  EXPECT_EQ(map.at("A"), GoAny::number(1.5));
  // The input is 2^53 + 1, halfway between two doubles, and rounds to the even neighbour, one
  // lower.
  EXPECT_EQ(map.at("big"), GoAny::number(9007199254740992.0));  // beyond 2^53: a float
  const GoAny::Object& nested = *map.at("b").as_object();
  // The input has "z" first, so nested maps are ordered too.
  EXPECT_EQ(nested.begin()->first, "a");
}

TEST(ContentInput, AnythingButNullOrAnObjectIsRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"[]", "invalid type: sequence, expected a map"},
      {R"("x")", R"(invalid type: string "x", expected a map)"},
      {"5", "invalid type: integer `5`, expected a map"},
      {"true", "invalid type: boolean `true`, expected a map"},
  };
  for (const auto& [text, expected] : cases) {
    auto read = ContentDto::read(json::parse(text));
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().display(), expected) << text;
  }
}

TEST(CreateNodeRequest, ObjectFormReadsWithOrWithoutContent) {
  auto read = CreateNodeRequestDto::read(json::parse(
      R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":-1})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->node_type, "t");
  EXPECT_EQ(read->parent_id, "");
  EXPECT_EQ(read->context_id, "c");
  EXPECT_EQ(read->context_type, "wiki");
  EXPECT_FALSE(read->content.map);
  EXPECT_EQ(read->position, -1);

  // Null content reads like absent content. The unknown key "extra" is skipped, and "Type" does
  // not match "type", so node_type stays "t".
  auto with_null = CreateNodeRequestDto::read(json::parse(
      R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":-1,
          "content":null,"extra":[1],"Type":"ignored"})"));
  ASSERT_TRUE(with_null);
  EXPECT_FALSE(with_null->content.map);
  EXPECT_EQ(with_null->node_type, "t");

  // Spaces and letter case are kept, and the context type is not compared with known names here:
  // "Wiki" passes.
  auto with_map = CreateNodeRequestDto::read(json::parse(
      R"({"type":" T ","parentId":"p","contextId":"c","contextType":"Wiki","position":0,
          "content":{}})"));
  ASSERT_TRUE(with_map && with_map->content.map);
  EXPECT_TRUE(with_map->content.map->empty());
  EXPECT_EQ(with_map->node_type, " T ");
  EXPECT_EQ(with_map->context_type, "Wiki");
}

TEST(CreateNodeRequest, ObjectFormRefusals) {
  // Several inputs are wrong in more than one way, which fixes the order of the checks. A wrong
  // type is reported before a missing field, as for {"content":"x"}. With type 5 and contextId 7
  // the message names 7, because nlohmann::json keeps object keys sorted and contextId comes
  // first.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "missing field `type`"},
      {R"({"Type":"t","ParentId":"","ContextId":"c","ContextType":"wiki","Position":0})",
       "missing field `type`"},
      {R"({"type":"t","parentId":"","contextType":"wiki"})", "missing field `contextId`"},
      {R"({"type":5,"contextId":7})", "invalid type: integer `7`, expected a string"},
      {R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki","position":0,
           "content":[]})",
       "invalid type: sequence, expected a map"},
      {R"({"content":"x"})", R"(invalid type: string "x", expected a map)"},
      {R"({"position":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"position":1e2})", "invalid type: floating point `100.0`, expected i64"},
      {R"({"position":"3"})", R"(invalid type: string "3", expected i64)"},
      {R"({"position":null})", "invalid type: null, expected i64"},
      {R"({"position":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"position":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected i64"},
  };
  // On the numbers: 1e2 is whole but parsed as floating point, so it is refused. 2^63 still fits
  // an unsigned 64-bit integer and gives an invalid value; 2^64 fits no 64-bit integer, is parsed
  // as floating point and gives an invalid type.
  for (const auto& [text, expected] : cases) EXPECT_EQ(refusal(text), expected) << text;
}

TEST(CreateNodeRequest, TheSmallestPositionReads) {
  // -2^63 is the lower end of the range; the table of refusals above has 2^63, one past the upper
  // end.
  auto read = CreateNodeRequestDto::read(json::parse(
      R"({"type":"t","parentId":"","contextId":"c","contextType":"wiki",
          "position":-9223372036854775808})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->position, std::numeric_limits<std::int64_t>::min());
}

TEST(CreateNodeRequest, ArrayFormReadsSixElementsInFieldOrder) {
  // The order is type, parentId, contextId, contextType, content, position. Null content has to be
  // written out, since five elements are refused.
  auto read = CreateNodeRequestDto::read(json::parse(R"(["t", "", "c", "wiki", null, 0])"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->node_type, "t");
  EXPECT_EQ(read->parent_id, "");
  EXPECT_EQ(read->context_type, "wiki");
  EXPECT_FALSE(read->content.map);
  EXPECT_EQ(read->position, 0);

  auto with_map = CreateNodeRequestDto::read(json::parse(R"(["t","p","c","wiki",{"a":1},3])"));
  ASSERT_TRUE(with_map && with_map->content.map);
  EXPECT_EQ(with_map->content.map->at("a"), GoAny::number(1));
  EXPECT_EQ(with_map->position, 3);
}

TEST(CreateNodeRequest, ArrayFormAndOtherKindRefusals) {
  // Elements are read in order, and an element of the wrong type is reported before a wrong
  // length: ["t",1] fails on the 1 although it is also too short, and the position 1.5 fails
  // before the seventh element is noticed. Too few and too many elements have different texts.
  const std::pair<std::string, std::string> cases[] = {
      {"[]", "invalid length 0, expected struct CreateNodeRequestDto with 6 elements"},
      {R"(["t","","c","wiki",null])",
       "invalid length 5, expected struct CreateNodeRequestDto with 6 elements"},
      {R"(["t","","c","wiki",null,0,"more"])",
       "invalid length 7, expected fewer elements in array"},
      {R"(["t",1])", "invalid type: integer `1`, expected a string"},
      {R"(["t","","c","wiki",[],0])", "invalid type: sequence, expected a map"},
      {R"(["t","","c","wiki",null,1.5,"more"])",
       "invalid type: floating point `1.5`, expected i64"},
      {"null", "invalid type: null, expected struct CreateNodeRequestDto"},
      {"true", "invalid type: boolean `true`, expected struct CreateNodeRequestDto"},
      {"-3", "invalid type: integer `-3`, expected struct CreateNodeRequestDto"},
      {R"("node")", R"(invalid type: string "node", expected struct CreateNodeRequestDto)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(refusal(text), expected) << text;
}

}  // namespace
}  // namespace tessel::dto::content
