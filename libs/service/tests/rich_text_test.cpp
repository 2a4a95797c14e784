/*
 * Checks how mentions are found in rich text held as JSON. `is_mention` judges one object,
 * `objects` yields the objects of a document one by one, and `mentions`, `json_mentions_page` and
 * `nodes_mention` answer for a parsed document, for JSON text and for a tree of nodes. Two forms
 * occur: the node form has an array root and nests by `children`, the editor form has an object
 * root and nests by `content`. A search in one form must not find mentions written in the other.
 */
#include "tessel/service/rich_text.hpp"

#include <gtest/gtest.h>

#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::service::rich_text {
namespace {

// `value()` throws on malformed JSON, so a slip in a test's literal fails that test instead of
// passing as an empty document.
GoAny parse(std::string_view json) { return gocompat::json::from_slice<GoAny>(json).value(); }

// A node-form document whose one paragraph mentions page `id`.
std::string node_form_mention(std::string_view id) {
  // The id is pasted between two raw strings without escaping, so it must hold no quote or
  // backslash. The first piece ends with the opening quote of the id and the second starts with
  // its closing one.
  return R"([{"type":"urn:hd:node:rtt:paragraph","children":[{"type":"urn:hd:node:rtt:wiki-mention","attrs":{"id":")" +
         std::string(id) + R"("}}]}])";
}

TEST(RichText, IsMentionNeedsTheTypeAnAttrsObjectAndAStringId) {
  struct Case {
    std::string_view object;
    bool mention;
  };
  // Each failing row breaks a single condition: the letter case of the id or the type, a missing
  // or numeric id, `attrs` as an array, a null or missing type, or a value that is no object at
  // all.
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
  EXPECT_TRUE(is_mention(parse(R"({"type":"t","attrs":{"id":""}})"), "t", ""));
  EXPECT_FALSE(is_mention(parse(R"({"type":"t","attrs":{"id":""}})"), "t", "p1"));
}

TEST(RichText, ObjectsComeInDocumentPreOrderSkippingWhatIsNotAnObject) {
  const GoAny document = parse(R"([
    {"type":"a","children":[{"type":"a1","children":[{"type":"a11"}]},{"type":"a2"}]},
    "text", 7, null, [{"type":"in-an-array"}],
    {"type":"b","children":{"type":"not-an-array"}},
    {"type":"c","content":[{"type":"other-key"}]}
  ])");
  std::vector<std::string> visited;
  // Parents come before their children, so a, a1 and a11 precede a2. The array inside the root
  // array is skipped whole, without a look at its elements; b has an object under `children` and c
  // uses another key, so nothing below them is visited.
  for (const GoAny& object : objects(&document, kNodeChildren)) {
    visited.emplace_back(*object.as_object()->at("type").as_string());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "a1", "a11", "a2", "b", "c"}));

  const GoAny empty = parse("[]");
  const GoAny root_object = parse(R"({"type":"a"})");
  // A null pointer from `next` marks the end. No document, an empty array and a root that is not
  // an array all end at the first call.
  EXPECT_EQ(objects(nullptr, kNodeChildren).next(), nullptr);
  EXPECT_EQ(objects(&empty, kNodeChildren).next(), nullptr);
  EXPECT_EQ(objects(&root_object, kNodeChildren).next(), nullptr);
}

TEST(RichText, MentionsAreFoundAtAnyDepthUnderTheirFormsChildrenKeyOnly) {
  const GoAny nested = parse(node_form_mention("p1"));
  EXPECT_TRUE(mentions(&nested, kNodeChildren, kWikiMention, "p1"));
  EXPECT_FALSE(mentions(&nested, kNodeChildren, kWikiMention, "p2"));
  // The same document under the other key: the paragraph is still visited, but its `children` are
  // not followed, so the mention below it stays unseen.
  EXPECT_FALSE(mentions(&nested, kEditorChildren, kWikiMention, "p1"));
  EXPECT_FALSE(mentions(nullptr, kNodeChildren, kWikiMention, "p1"));
}

TEST(RichText, JsonDocumentsMentionAPageInTheirOwnFormOnly) {
  struct Case {
    std::string_view json;
    bool editor_form;
    bool mention;
  };
  // The cases hold string views into this string, so it has to be a named local that outlives
  // them.
  const std::string node_form = node_form_mention("p1");
  // The flag selects root shape, nesting key and mention type together, so a document that mixes
  // the forms is no match. Text that is not JSON answers false rather than failing.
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
      {R"({"type":"doc","content":[{"type":"wikiMention","attrs":{"\u0069d":"\u00701"}}]})",
       true, true},
      {R"({"type":"doc","content":[{"type":"wikiMention","attrs":{"id":"p2"}}]})", true, false},
      {"plain words, not JSON", true, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_mentions_page(c.json, c.editor_form, "p1"), c.mention) << c.json;
  }
}

TEST(RichText, NodesMentionLooksIntoEveryNodeAndChildButNotIntoText) {
  const auto node_with = [](std::optional<domain::AttributeMap> content) {
    domain::Node node;
    node.content = std::move(content);
    return node;
  };
  const domain::AttributeMap mentioning{{"nodes", parse(node_form_mention("p1"))}};

  domain::NodeList nodes;
  // A node list may hold empty entries; the search must step over them, here and again below among
  // the children.
  nodes.emplace_back(std::nullopt);
  nodes.emplace_back(node_with(std::nullopt));
  nodes.emplace_back(node_with(domain::AttributeMap{{"body", GoAny::string("p1")}}));
  // The mention is present only as JSON text inside a string value. Strings are not parsed, so it
  // does not count.
  nodes.emplace_back(
      node_with(domain::AttributeMap{{"nodes", GoAny::string(node_form_mention("p1"))}}));
  EXPECT_FALSE(nodes_mention(nodes, kWikiMention, "p1"));

  domain::Node parent = node_with(std::nullopt);
  domain::Node child = node_with(std::nullopt);
  child.children.emplace_back(std::nullopt);
  child.children.emplace_back(node_with(mentioning));
  // The mention now lies two levels below a top-level node, after an empty sibling, and neither
  // the parent nor the child has content of its own. The search must go on past all of these.
  parent.children.emplace_back(std::move(child));
  nodes.emplace_back(std::move(parent));
  EXPECT_TRUE(nodes_mention(nodes, kWikiMention, "p1"));
  EXPECT_FALSE(nodes_mention(nodes, kWikiMention, "p2"));
}

TEST(RichText, AVeryDeepDocumentIsWalkedWithoutRecursion) {
  // Built from the inside out: this array with the mention is the innermost level, and each round
  // of the loop wraps it in one more blockquote.
  GoAny document =
      GoAny::array({GoAny::object({{"type", GoAny::string(std::string(kWikiMention))},
                                   {"attrs", GoAny::object({{"id", GoAny::string("deep")}})}})});
  for (int level = 0; level < 20'000; ++level) {
    GoAny::Object quote{{"type", GoAny::string("urn:hd:node:rtt:blockquote")}};
    // The document is moved in with `emplace`, and the level above is filled with `push_back`,
    // because the elements of a braced initializer list can only be copied. That would duplicate
    // the growing document in every round.
    quote.emplace("children", std::move(document));
    GoAny::Array level_above;
    level_above.push_back(GoAny::object(std::move(quote)));
    document = GoAny::array(std::move(level_above));
  }
  // Only the walk runs on the small stack. With 20,000 nested levels, one call frame per level
  // would exhaust it. The document is captured by reference, so it is built and destroyed outside.
  test_support::run_on_small_stack(
      [&] { EXPECT_TRUE(mentions(&document, kNodeChildren, kWikiMention, "deep")); });
}

}  // namespace
}  // namespace tessel::service::rich_text
