/*
 * Tests the search for a deadline mention in a tree of nodes, which ends in one of three results:
 * no mention, mention found or null entry. The helpers build JSON that is parsed into a NodeList
 * before the search runs.
 */
#include "tessel/service/deadline_references.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::service::deadline_references {
namespace {

// A node whose rich text holds the inline objects `inline_objects`, with `children` below it.
std::string node(const std::string& inline_objects, const std::string& children = "[]") {
  // inline_objects goes inside an existing array and so carries no brackets, while children must
  // be a complete JSON array.
  return R"({"id": "n", "type": "urn:hd:node:text", "contextId": "c", "contextType": "wiki",)"
         R"( "content": {"nodes": [{"type": "urn:hd:node:rtt:paragraph", "children": [)" +
         inline_objects + R"(]}]}, "position": 0, "children": )" + children + "}";
}

std::string mention(std::string_view id) {
  return R"({"type": "urn:hd:node:rtt:deadline-mention", "attrs": {"id": ")" + std::string(id) +
         R"("}})";
}

TEST(DeadlineMentions, TheWalkStopsAtTheFirstMentionOrNullEntryDepthFirst) {
  struct Case {
    std::string nodes;
    MentionSearch expected;
  };
  const std::string plain = node(R"({"type": "urn:hd:text", "text": "x"})");
  // Order decides the result: a null before the mention gives kNullEntry, a mention before the
  // null gives kMentionFound. A mention of "other" does not count, since the search is for "dl".
  const Case cases[] = {
      {"[]", MentionSearch::kNoMention},
      {"[" + plain + "]", MentionSearch::kNoMention},
      {"[" + node(mention("other")) + "]", MentionSearch::kNoMention},
      {"[" + node(mention("dl")) + "]", MentionSearch::kMentionFound},
      // A child's mention is met before a null entry among the parent's later siblings.
      {"[" + node("", "[" + node(mention("dl")) + "]") + ", null]", MentionSearch::kMentionFound},
      {"[null, " + node(mention("dl")) + "]", MentionSearch::kNullEntry},
      {"[" + node("", "[null]") + ", " + node(mention("dl")) + "]", MentionSearch::kNullEntry},
  };
  for (const Case& c : cases) {
    // A null in the array must parse as an entry, or the null cases would fail here.
    const auto nodes = gocompat::json::from_slice<domain::NodeList>(c.nodes);
    ASSERT_TRUE(nodes.has_value()) << c.nodes;
    EXPECT_EQ(mentions(*nodes, "dl"), c.expected) << c.nodes;
  }
}

}  // namespace
}  // namespace tessel::service::deadline_references
