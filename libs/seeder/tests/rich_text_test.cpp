// The rich-text builders and record parts, compared with the exact text the data files hold.
#include "tessel/seeder/rich_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "tessel/gocompat/json/ser.hpp"
#include "tessel/seeder/record_parts.hpp"

namespace tessel::seeder {
namespace {

// A serialisation failure comes back as text starting with "error: ", so the comparison fails with
// the reason shown instead of reading a result that holds no value.
std::string compact(const GoAny& value) {
  auto text = gocompat::json::to_vec_compact(value);
  return text ? *text : "error: " + text.error().display();
}

// The function returns a value, so it cannot use a fatal ASSERT; a bad literal is recorded as a
// failure and the test goes on with a default time.
time::GoTime time_of(std::string_view text) {
  auto time = time::GoTime::parse_rfc3339(text);
  EXPECT_TRUE(time) << text;
  return time.value_or(time::GoTime{});
}

// The order of the arguments has no bearing on the order of the keys: "attrs" comes before
// "children", "marks" before "text", and "type" last, and the same holds inside "attrs", where
// "lastName" precedes "name". An empty list still writes "children":[] rather than leaving the key
// out.
TEST(RichText, EveryBuilderWritesItsKeysInByteOrder) {
  const std::pair<GoAny, std::string_view> cases[] = {
      {tt("a \"b\""), R"({"text":"a \"b\"","type":"urn:hd:node:rtt:text"})"},
      {marked("x", "code"),
       R"({"marks":[{"type":"code"}],"text":"x","type":"urn:hd:node:rtt:text"})"},
      {paragraph({tt("a"), marked("b", "bold")}),
       R"({"children":[{"text":"a","type":"urn:hd:node:rtt:text"},)"
       R"({"marks":[{"type":"bold"}],"text":"b","type":"urn:hd:node:rtt:text"}],)"
       R"("type":"urn:hd:node:rtt:paragraph"})"},
      {heading("H", 2),
       R"({"attrs":{"level":2},"children":[{"text":"H","type":"urn:hd:node:rtt:text"}],)"
       R"("type":"urn:hd:node:rtt:heading"})"},
      {bq("q"), R"({"children":[{"children":[{"text":"q","type":"urn:hd:node:rtt:text"}],)"
                R"("type":"urn:hd:node:rtt:paragraph"}],"type":"urn:hd:node:rtt:blockquote"})"},
      {list(kOrderedList, {"one", "two"}),
       R"({"children":[{"children":[{"children":[{"text":"one","type":"urn:hd:node:rtt:text"}],)"
       R"("type":"urn:hd:node:rtt:paragraph"}],"type":"urn:hd:node:rtt:list-item"},)"
       R"({"children":[{"children":[{"text":"two","type":"urn:hd:node:rtt:text"}],)"
       R"("type":"urn:hd:node:rtt:paragraph"}],"type":"urn:hd:node:rtt:list-item"}],)"
       R"("type":"urn:hd:node:rtt:ordered-list"})"},
      {list(kBulletList, {}), R"({"children":[],"type":"urn:hd:node:rtt:bullet-list"})"},
      {dl_mention("d1", "Launch", "2026-03-23"),
       R"({"attrs":{"date":"2026-03-23","id":"d1","name":"Launch"},)"
       R"("type":"urn:hd:node:rtt:deadline-mention"})"},
      {rem_mention("r1", "Call", "2026-03-10T00:30:00+02:00"),
       R"({"attrs":{"dismissed":false,"id":"r1","message":"Call",)"
       R"("triggerAt":"2026-03-10T00:30:00+02:00"},"type":"urn:hd:node:rtt:reminder-mention"})"},
      {actor_mention(),
       R"({"attrs":{"id":"demo-actor-otto-brandt","lastName":"Brandt","name":"Otto"},)"
       R"("type":"urn:hd:node:rtt:actor-mention"})"},
  };
  for (const auto& [node, expected] : cases) EXPECT_EQ(compact(node), expected);
}

TEST(Dates, DaysKeepTheClockTimeAndTheDayIsTheLocalOne) {
  const time::GoTime now = time_of("2026-03-09T00:30:00.25+02:00");  // still 03-08 in UTC
  EXPECT_EQ(days_from(now, 1), time_of("2026-03-10T00:30:00.25+02:00"));
  // Going back 14 days crosses the month end: 9 days reach 28 February, the last of that month in
  // 2026, and 5 more reach the 23rd. The offset and the quarter second stay as they were.
  EXPECT_EQ(days_from(now, -14), time_of("2026-02-23T00:30:00.25+02:00"));
  EXPECT_EQ(iso_date(now), "2026-03-09");
  EXPECT_EQ(iso_date(days_from(now, 1)), "2026-03-10");
}

// Both node ids derive from the owner's id, "w1" giving "w1-blk" and "w1-cg", and the group names
// the block as its parent. The block has no "parentId" key at all, yet it does write its empty
// "content".
TEST(ContentNodes, ABlockThenItsContentGroupBothAtNow) {
  const time::GoTime now = time_of("2026-03-09T00:30:00.25+02:00");
  const domain::NodeList nodes = content_nodes("w1", domain::ContextType::kWiki, "wiki-block",
                                               "wiki-content-group", {tt("x")}, now);
  auto text = gocompat::json::to_vec_compact(nodes);
  ASSERT_TRUE(text);
  // The node records keep their own field order, with "id" first and "updatedAt" last; only the
  // rich text inside "content" is sorted by key.
  EXPECT_EQ(
      *text,
      R"([{"id":"w1-blk","type":"urn:hd:node:wiki-block","contextId":"w1",)"
      R"("contextType":"wiki","content":{},"position":0,)"
      R"("createdAt":"2026-03-09T00:30:00.25+02:00","updatedAt":"2026-03-09T00:30:00.25+02:00"},)"
      R"({"id":"w1-cg","type":"urn:hd:node:wiki-content-group","parentId":"w1-blk",)"
      R"("contextId":"w1","contextType":"wiki",)"
      R"("content":{"nodes":[{"text":"x","type":"urn:hd:node:rtt:text"}]},"position":0,)"
      R"("createdAt":"2026-03-09T00:30:00.25+02:00","updatedAt":"2026-03-09T00:30:00.25+02:00"}])");
}

TEST(DescriptionNodes, TheDocumentAsAnIndentedArray) {
  const gocompat::json::RawJson raw = description_nodes({tt("a")});
  ASSERT_TRUE(raw.has_value());
  // The raw text is indented by two spaces per level and has no newline at the end, so the
  // comparison covers whitespace as well as content.
  EXPECT_EQ(*raw.text(),
            "[\n  {\n    \"text\": \"a\",\n    \"type\": \"urn:hd:node:rtt:text\"\n  }\n]");
  // JSON has no form for infinity, so the document cannot be serialised and the result holds no
  // value instead of partial text.
  EXPECT_FALSE(
      description_nodes({GoAny::number(std::numeric_limits<double>::infinity())}).has_value());
}

TEST(Messages, LeaveTheIdAndTimeToTheStore) {
  const domain::Message built = message("th1", "Hello", "Otto Brandt");
  // An empty id and a zero time mark the fields the builder does not fill. The same message built
  // twice is therefore not tied to one record.
  EXPECT_EQ(built.id, "");
  EXPECT_EQ(built.thread_id, "th1");
  EXPECT_EQ(built.body, "Hello");
  EXPECT_EQ(built.author, "Otto Brandt");
  EXPECT_TRUE(built.created_at.is_zero());
}

}  // namespace
}  // namespace tessel::seeder
