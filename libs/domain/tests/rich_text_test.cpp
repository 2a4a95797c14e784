/*
 * Checks how mentions are found in rich text, from the match of one JSON object up to the search
 * of node lists, message bodies and topic descriptions. Input is written as JSON text or built as
 * GoAny values, put under the "nodes" key of a node's content where a node is needed, and handed
 * to mentions_of, whose result answers for one page or deadline. Two document forms run through
 * the tests: the node form is an array nested through "children", the editor form an object nested
 * through "content". A mention counts only where nesting key and type both belong to the form
 * being read.
 */
#include "tessel/domain/rich_text.hpp"

#include <gtest/gtest.h>

#include "tessel/domain/mentions.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::domain::rich_text {
namespace {

// The result is unwrapped without a check, so the text must be valid JSON.
GoAny parse(std::string_view json) { return gocompat::json::from_slice<GoAny>(json).value(); }

// A node-form document whose one paragraph mentions page `id`.
std::string node_form_mention(std::string_view id) {
  // The id is pasted in unescaped, so it must hold no quote or backslash.
  return R"([{"type":"urn:hd:node:rtt:paragraph","children":[{"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":")" +
         std::string(id) + R"("}}]}])";
}

TEST(RichText, IsMentionNeedsTheTypeAnAttrsObjectAndAStringId) {
  struct Case {
    std::string_view object;
    bool mention;
  };
  // The first row matches and most others break one condition of it. The comparison is exact: "P1"
  // and "Wiki-mention" fail by letter case alone, and the number 1 is not taken as text.
  const Case cases[] = {
      {R"({"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":"p1","title":"x"}})", true},
      {R"({"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":"P1"}})", false},
      {R"({"type":"urn:hd:node:rtt:Wiki-mention","attrs":{"id":"p1"}})", false},
      {R"({"type":"urn:hd:node:rtt:wiki-mention","attrs":{"title":"p1"}})", false},
      {R"({"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":1}})", false},
      {R"({"type":"urn:hd:node:rtt:wiki-mention","attrs":[{"id":"p1"}]})", false},
      {R"({"type":null,"attrs":{"id":"p1"}})", false},
      {R"({"attrs":{"id":"p1"}})", false},
      // Of a repeated key the later value counts.
      {R"({"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":"p2","id":"p1"}})", true},
      {R"(["urn:hd:node:rtt:wiki-mention"])", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_mention(parse(c.object), kWikiMention, "p1"), c.mention) << c.object;
  }
  // An empty id is still a string id: it matches a search for the empty text and nothing else, so
  // emptiness must not be read as a missing id.
  EXPECT_TRUE(is_mention(parse(R"({"type":"t","attrs":{"id":""}})"), "t", ""));
  EXPECT_FALSE(is_mention(parse(R"({"type":"t","attrs":{"id":""}})"), "t", "p1"));
}

TEST(RichText, ObjectsComeInDocumentPreOrderSkippingWhatIsNotAnObject) {
  // Only "children" arrays are entered. The walk goes a, a1, a11, a2, then passes over the scalars
  // and the bare inner array without looking inside it; b and c are visited, but b's children is
  // an object and c nests under another key.
  const GoAny document = parse(R"([
    {"type":"a","children":[{"type":"a1","children":[{"type":"a11"}]},{"type":"a2"}]},
    "text", 7, null, [{"type":"in-an-array"}],
    {"type":"b","children":{"type":"not-an-array"}},
    {"type":"c","content":[{"type":"other-key"}]}
  ])");
  std::vector<std::string> visited;
  for (const GoAny& object : objects(&document, kNodeChildren)) {
    // Both lookups are dereferenced unchecked, so each object the walk reaches here needs a string
    // "type".
    visited.emplace_back(*object.as_object()->at("type").as_string());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "a1", "a11", "a2", "b", "c"}));

  const GoAny empty = parse("[]");
  const GoAny root_object = parse(R"({"type":"a"})");
  EXPECT_EQ(objects(nullptr, kNodeChildren).next(), nullptr);
  EXPECT_EQ(objects(&empty, kNodeChildren).next(), nullptr);
  // The walk starts at the elements of a root array, so a root object is not visited itself; it
  // ends at once, as for a null or empty document.
  EXPECT_EQ(objects(&root_object, kNodeChildren).next(), nullptr);
}

// A content node whose rich text is `document`.
Node node_with(std::optional<AttributeMap> content) {
  Node node;
  // Passing nullopt gives a node without content, which differs from a content map that lacks
  // "nodes".
  node.content = std::move(content);
  return node;
}

TEST(RichText, AsMentionReadsTheTypeAndTheIdOfAnyMentionShape) {
  const GoAny object = parse(R"({"type":"t","attrs":{"id":"p1","title":"x"}})");
  const auto mention = as_mention(object);
  ASSERT_TRUE(mention.has_value());
  EXPECT_EQ(mention->type, "t");
  EXPECT_EQ(mention->id, "p1");
  // A number in place of either string gives no mention instead of being turned into text.
  EXPECT_FALSE(as_mention(parse(R"({"type":"t","attrs":{"id":1}})")).has_value());
  EXPECT_FALSE(as_mention(parse(R"({"type":1,"attrs":{"id":"p1"}})")).has_value());
}

TEST(Mentions, PagesAreFoundAtAnyDepthUnderTheirFormsChildrenKeyOnly) {
  const GoAny nested = parse(node_form_mention("p1"));
  NodeList nodes;
  nodes.emplace_back(node_with(AttributeMap{{"nodes", nested}}));
  EXPECT_TRUE(mentions_of(nodes).mentions_page("p1"));
  EXPECT_FALSE(mentions_of(nodes).mentions_page("p2"));

  GoAny::Object editor_root{{"type", GoAny::string("doc")}};
  editor_root.emplace("children", nested);
  // Without this the first node's mention would satisfy the next check by itself.
  nodes.clear();
  nodes.emplace_back(
      node_with(AttributeMap{{"nodes", GoAny::array({GoAny::object(std::move(editor_root))})}}));
  EXPECT_TRUE(mentions_of(nodes).mentions_page("p1"));
  // A node-form document under the editor's children key holds no mention for the editor.
  Message message;
  // The editor walk reaches the paragraph through "content" but not the mention below it, which
  // sits under "children" and also has the node form's type.
  message.body = R"({"type":"doc","content":)" + node_form_mention("p1") + "}";
  EXPECT_FALSE(mentions_of(message).mentions_page("p1"));
}

TEST(Mentions, JsonDocumentsMentionAPageInTheirOwnFormOnly) {
  struct Case {
    std::string_view json;
    bool editor_form;  // a message's body; else a topic's description
    bool mention;
  };
  // The table only views its texts, so this string must be a named local that outlives it.
  const std::string node_form = node_form_mention("p1");
  const Case cases[] = {
      {node_form, false, true},
      {node_form, true, false},  // an array root is no editor-form document
      {R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"wikiMention","attrs":{"id":"p1"}}]}]})",
       true, true},
      {R"({"type":"doc","content":[{"type":"paragraph","children":[{"type":"wikiMention","attrs":{"id":"p1"}}]}]})",
       true, false},
      // The editor root itself is never a candidate.
      {R"({"type":"wikiMention","attrs":{"id":"p1"}})", true, false},
      {R"({"type":"doc","content":[{"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":"p1"}}]})",
       true, false},
      {R"({"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":"p1"}})", false, false},
      // An id written with escapes is the same id; another id is no mention of it.
      {R"({"type":"doc","content":[{"type":"wikiMention","attrs":{"\u0069d":"\u00701"}}]})", true,
       true},
      {R"({"type":"doc","content":[{"type":"wikiMention","attrs":{"id":"p2"}}]})", true, false},
      {"plain words, not JSON", true, false},
      {"plain words, not JSON", false, false},
      {"", true, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    Mentions found;
    if (c.editor_form) {
      Message message;
      message.body = std::string(c.json);
      found = mentions_of(message);
    } else {
      Topic topic;
      // The text goes in unparsed, so the rows that are not JSON reach mentions_of as they stand.
      topic.description_nodes = gocompat::json::RawJson(std::string(c.json));
      found = mentions_of(topic);
    }
    EXPECT_EQ(found.mentions_page("p1"), c.mention) << c.json;
  }
}

TEST(Mentions, NodesAreLookedIntoAtEveryNodeAndChildButNotIntoText) {
  const AttributeMap mentioning{{"nodes", parse(node_form_mention("p1"))}};

  NodeList nodes;
  nodes.emplace_back(std::nullopt);
  nodes.emplace_back(node_with(std::nullopt));
  nodes.emplace_back(node_with(AttributeMap{{"body", GoAny::string("p1")}}));
  // The value is a string that merely contains a document, and it is not parsed.
  nodes.emplace_back(node_with(AttributeMap{{"nodes", GoAny::string(node_form_mention("p1"))}}));
  EXPECT_FALSE(mentions_of(nodes).mentions_page("p1"));

  Node parent = node_with(std::nullopt);
  Node child = node_with(std::nullopt);
  // The null entry comes before the mentioning sibling, so a page search has to carry on past it.
  child.children.emplace_back(std::nullopt);
  child.children.emplace_back(node_with(mentioning));
  parent.children.emplace_back(std::move(child));
  nodes.emplace_back(std::move(parent));
  EXPECT_TRUE(mentions_of(nodes).mentions_page("p1"));
  EXPECT_FALSE(mentions_of(nodes).mentions_page("p2"));
}

TEST(Mentions, HoldEachTargetOnceAndTheDeadlinesMetBeforeTheFirstNullEntry) {
  const auto inline_mentions =
      [](std::initializer_list<std::pair<std::string_view, std::string>> mentions) {
        GoAny::Array objects;
        for (const auto& [type, id] : mentions) {
          objects.push_back(GoAny::object({{"type", GoAny::string(std::string(type))},
                                           {"attrs", GoAny::object({{"id", GoAny::string(id)}})}}));
        }
        return AttributeMap{{"nodes", GoAny::array(std::move(objects))}};
      };
  NodeList nodes;
  Node first = node_with(inline_mentions({{kWikiMention, "p2"},
                                          {kDeadlineMention, "d2"},
                                          {kWikiMention, "p1"},
                                          {kWikiMention, "p2"}}));
  first.children.emplace_back(node_with(inline_mentions({{kDeadlineMention, "d1"}})));
  // This null entry follows d1 and precedes the second node, so d3 is met too late while p3 still
  // counts.
  first.children.emplace_back(std::nullopt);
  nodes.emplace_back(std::move(first));
  nodes.emplace_back(node_with(inline_mentions({{kDeadlineMention, "d3"}, {kWikiMention, "p3"}})));

  const Mentions found = mentions_of(nodes);
  // Pages were met as p2, p1, p2, p3: the result is sorted and free of repeats, not in document
  // order.
  EXPECT_EQ(found.pages, (std::vector<std::string>{"p1", "p2", "p3"}));
  EXPECT_EQ(found.deadlines, (std::vector<std::string>{"d1", "d2"}));
  EXPECT_TRUE(found.null_entry);
  // A deadline met before the null entry is found although null_entry is set; d3 reports the null
  // entry instead of a plain absence.
  EXPECT_EQ(found.deadline_search("d1"), MentionSearch::kMentionFound);
  EXPECT_EQ(found.deadline_search("d3"), MentionSearch::kNullEntry);
  EXPECT_EQ(mentions_of(NodeList{}).deadline_search("d1"), MentionSearch::kNoMention);
}

TEST(Mentions, AVeryDeepDocumentIsWalkedWithoutRecursion) {
  GoAny document =
      GoAny::array({GoAny::object({{"type", GoAny::string(std::string(kWikiMention))},
                                   {"attrs", GoAny::object({{"id", GoAny::string("deep")}})}})});
  for (int level = 0; level < 20'000; ++level) {
    GoAny::Object quote{{"type", GoAny::string("urn:hd:node:rtt:blockquote")}};
    // The document is moved at each level, because an initializer list would copy the whole
    // growing tree every time.
    quote.emplace("children", std::move(document));
    GoAny::Array level_above;
    level_above.push_back(GoAny::object(std::move(quote)));
    document = GoAny::array(std::move(level_above));
  }
  NodeList nodes;
  nodes.emplace_back(node_with(AttributeMap{{"nodes", std::move(document)}}));
  // Only the search runs on the small stack; the tree is built and destroyed outside it. A walk
  // using one stack frame per level would need 20,000 of them here.
  test_support::run_on_small_stack([&] { EXPECT_TRUE(mentions_of(nodes).mentions_page("deep")); });
}

}  // namespace
}  // namespace tessel::domain::rich_text
