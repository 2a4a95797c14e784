/*
 * Checks the table of node definitions and the rules read from it. The whole table is compared row
 * by row with a golden JSON file, after each definition is turned into the same kind of JSON
 * value, so a changed field or a new order fails. The other tests look a definition up by its type
 * and ask whether it may stand at the root of a context or hold a given child.
 */
#include "tessel/service/registry.hpp"

#include <gtest/gtest.h>

#include "support/workspace.hpp"
#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;
using gocompat::json::GoAny;

GoAny words(const std::vector<std::string>& list) {
  GoAny::Array array;
  for (const std::string& word : list) array.push_back(GoAny::string(word));
  return GoAny::array(std::move(array));
}

// Returns the definition in the form of the golden file.
GoAny as_json(const NodeDefinition& definition) {
  // An absent context list becomes null and an empty one becomes [], so the comparison keeps the
  // two apart even though the root rule treats them alike.
  return GoAny::object({
      {"type", GoAny::string(definition.type)},
      {"label", GoAny::string(definition.label)},
      {"icon", GoAny::string(definition.icon)},
      {"rootContexts", definition.root_contexts ? words(*definition.root_contexts) : GoAny::null()},
      {"allowedChildren", words(definition.allowed_children)},
      {"defaultContent", GoAny::object(definition.default_content)},
  });
}

TEST(Registry, HoldsTheThirtySevenDefinitionsOfTheGoldenTableInOrder) {
  const std::string golden =
      testing::read_file_or_missing(TESSEL_TEST_DATA_DIR "/node_definitions.json");
  const auto expected = gocompat::json::from_slice<GoAny>(golden);
  ASSERT_TRUE(expected.has_value());
  const GoAny::Array& rows = *expected->as_array();
  const std::vector<NodeDefinition>& table = registry::all();
  // Both sizes are asserted before the loop, because it indexes `table` by the rows of the golden
  // file and would run past the end of a shorter table.
  ASSERT_EQ(table.size(), 37u);
  ASSERT_EQ(rows.size(), 37u);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(as_json(table[row]), rows[row]) << "row " << row + 1 << " " << table[row].type;
  }
}

TEST(Registry, IsBuiltOnceAndSharedThenEqualsAFreshBuild) {
  // Comparing addresses rather than contents shows that both calls give the very same vector,
  // which is what lets `find` results be held as plain pointers here.
  EXPECT_EQ(&registry::all(), &registry::all());
  EXPECT_EQ(registry::all(), registry::defaults());
}

TEST(Registry, FindsATypeOnlyByItsExactUrn) {
  ASSERT_NE(registry::find("urn:hd:node:text"), nullptr);
  EXPECT_EQ(registry::find("urn:hd:node:text")->label, "Text");
  // Neither case nor white space is normalised: a capital T or a trailing space is enough to miss.
  EXPECT_EQ(registry::find("urn:hd:node:Text"), nullptr);
  EXPECT_EQ(registry::find("urn:hd:node:text "), nullptr);
  // Listed among the children of paragraphs, yet without an entry of its own.
  EXPECT_EQ(registry::find("urn:hd:node:rtt:attachment-embed"), nullptr);
}

TEST(Registry, RootRuleFollowsEachTypesContexts) {
  struct Case {
    std::string_view type;
    ContextType context;
    bool allowed;
  };
  const Case cases[] = {
      {"urn:hd:node:wiki-block", ContextType::kWiki, true},
      {"urn:hd:node:wiki-block", ContextType::kMeeting, false},
      {"urn:hd:node:standup-block", ContextType::kStandup, true},
      {"urn:hd:node:project-block", ContextType::kTask, false},
      {"urn:hd:node:wiki-content-group", ContextType::kTopic, true},  // empty list: anywhere
      {"urn:hd:node:task-content-group", ContextType::kWiki, true},
      {"urn:hd:node:text", ContextType::kStandup, true},  // absent list: anywhere
      {"urn:hd:node:question", ContextType::kTopic, true},
      {"urn:hd:node:question", ContextType::kWiki, false},
  };
  // Each type in the cases must be registered, since `find` gives a null pointer for an unknown
  // type and the result is dereferenced at once.
  for (const Case& c : cases) {
    EXPECT_EQ(registry::allows_root(*registry::find(c.type), c.context), c.allowed)
        << c.type << " in " << c.context.word();
  }
  // A list holding "*" is the third way to allow a type anywhere, besides an empty list and an
  // absent one.
  const NodeDefinition anywhere =
      registry::def("x", "X", "x", std::vector<std::string>{"*"}, {}, {});
  EXPECT_TRUE(registry::allows_root(anywhere, ContextType::kProject));
}

TEST(Registry, ChildRuleAcceptsOnlyTheListedTypes) {
  const NodeDefinition& text = *registry::find("urn:hd:node:text");
  EXPECT_TRUE(registry::allows_child(text, "urn:hd:node:radiobutton"));
  EXPECT_FALSE(registry::allows_child(text, "urn:hd:node:question"));
  EXPECT_FALSE(
      registry::allows_child(*registry::find("urn:hd:node:checklist"), "urn:hd:node:text"));
  // The child rule compares against the parent's list only, so it accepts a type that `find` does
  // not know.
  EXPECT_TRUE(registry::allows_child(*registry::find("urn:hd:node:rtt:paragraph"),
                                     "urn:hd:node:rtt:attachment-embed"));
}

TEST(Registry, DefWithARepeatedKeyKeepsTheLaterValue) {
  // The pairs arrive in the order written, so "a" is first 1 and then 2, and the 2 must win. A
  // plain map insert would keep the 1.
  const NodeDefinition made = registry::def("t", "T", "i", std::nullopt, {},
                                            {{"a", GoAny::number(1)}, {"a", GoAny::number(2)}});
  EXPECT_EQ(made.default_content.at("a"), GoAny::number(2));
}

}  // namespace
}  // namespace tessel::service
