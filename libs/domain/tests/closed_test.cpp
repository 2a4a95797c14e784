/*
 * Tests the closed word sets: exact parsing, words that differ between sets, stored words kept
 * even when unknown, the refusal text for priorities, and the normalising of section lists. Two
 * helpers, members_of and normalised, turn results into lists of words so that whole outcomes can
 * be compared at once.
 */
#include "tessel/domain/closed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessel::domain {
namespace {

// Splits the list at commas and keeps the words that parse as members of Set, in list order. The
// views outlive the parsed member, so word() has to refer to storage that lasts beyond it.
template <typename Set>
std::vector<std::string_view> members_of(std::string_view word_list) {
  std::vector<std::string_view> members;
  std::size_t start = 0;
  // The bound is inclusive so that an empty word after a final comma is tried too; once the last
  // word is done, start is size + 1 and the loop ends.
  while (start <= word_list.size()) {
    std::size_t end = word_list.find(',', start);
    if (end == std::string_view::npos) end = word_list.size();
    std::string_view word = word_list.substr(start, end - start);
    if (auto member = Set::parse(word)) members.push_back(member->word());
    start = end + 1;
  }
  return members;
}

TEST(ClosedSets, EveryCanonicalWordParsesToItsMemberInOrder) {
  for (std::size_t index = 0; index < TaskPriority::kWords.size(); ++index) {
    auto member = TaskPriority::parse(TaskPriority::kWords[index]);
    ASSERT_TRUE(member);
    // Value and index must agree, since normalise_sections uses one as the other.
    EXPECT_EQ(member->value(), index);
    EXPECT_EQ(member->word(), TaskPriority::kWords[index]);
  }
  // Literal words pin the spelling, which the loop over kWords cannot do because it compares the
  // table with itself.
  EXPECT_EQ(TaskPriority::parse("none"), TaskPriority(TaskPriority::kNone));
  EXPECT_EQ(ContextType::parse("standup"), ContextType(ContextType::kStandup));
  EXPECT_EQ(TopicLinkType::parse("deadline"), TopicLinkType(TopicLinkType::kDeadline));
  EXPECT_EQ(ProjectSection::parse("meetings"), ProjectSection(ProjectSection::kMeetings));
  EXPECT_EQ(TopicState::parse("closed"), TopicState(TopicState::kClosed));
}

TEST(ClosedSets, ParsingIsExactByteForByte) {
  for (std::string_view word : {"High", "HIGH", " high", "high ", "hig", "highs", ""}) {
    EXPECT_FALSE(TaskPriority::parse(word)) << word;
  }
  // The explicit length of 5 keeps the NUL byte in the view; without it the view would end at
  // "high" and parse.
  EXPECT_FALSE(TaskPriority::parse(std::string_view("high\0", 5)));
}

TEST(ClosedSets, SetsShareSomeWordsButNotOthers) {
  // Context types are singular, project sections plural; "wiki" belongs to three sets.
  EXPECT_EQ(members_of<ContextType>("wiki,meeting,meetings,topic,topics,standup,standups"),
            (std::vector<std::string_view>{"wiki", "meeting", "topic", "standup"}));
  EXPECT_EQ(members_of<ProjectSection>("wiki,meeting,meetings,topic,topics,standup,standups"),
            (std::vector<std::string_view>{"wiki", "meetings", "topics", "standups"}));
  EXPECT_EQ(members_of<TopicLinkType>("wiki,project,actor,deadline,task"),
            (std::vector<std::string_view>{"wiki", "actor", "deadline", "task"}));
  EXPECT_EQ(members_of<ContextType>("project,actor,deadline"),
            (std::vector<std::string_view>{"project"}));
}

TEST(ClosedWord, KeepsAnyStoredWordAndParsesItOnDemand) {
  Closed<TaskPriority> canonical = Closed<TaskPriority>::from(TaskPriority::kUrgent);
  EXPECT_EQ(canonical.text(), "urgent");
  EXPECT_EQ(canonical.kind(), TaskPriority(TaskPriority::kUrgent));

  // A word with the wrong case is kept as it was stored but has no kind.
  Closed<TaskPriority> foreign("High");
  EXPECT_EQ(foreign.text(), "High");
  EXPECT_FALSE(foreign.kind());

  // A default-made word has empty text, which matches no member.
  Closed<ContextType> empty;
  EXPECT_EQ(empty.text(), "");
  EXPECT_FALSE(empty.kind());
}

TEST(TaskPriorityRules, ValidStoredAcceptsOnlyTheFiveWords) {
  for (std::string_view word : TaskPriority::kWords) EXPECT_TRUE(TaskPriority::valid_stored(word));
  for (std::string_view word : {"High", "", "someday", " none"}) {
    EXPECT_FALSE(TaskPriority::valid_stored(word)) << word;
  }
}

TEST(TaskPriorityRules, ParseOrRefuseQuotesTheWordItRefuses) {
  auto accepted = TaskPriority::parse_or_refuse("low");
  ASSERT_TRUE(accepted);
  EXPECT_EQ(*accepted, TaskPriority(TaskPriority::kLow));

  struct Case {
    std::string_view word;
    std::string_view text;
  };
  // The cases show how the refused word is quoted: quotes, backslashes and newlines are escaped,
  // printable UTF-8 stays as it is, and a control byte becomes a hex escape.
  for (const Case& c : {
           Case{"High", R"(unknown priority "High")"},
           Case{"", R"(unknown priority "")"},
           Case{"a\"b\\c\n", R"(unknown priority "a\"b\\c\n")"},
           Case{"caf\xc3\xa9", "unknown priority \"caf\xc3\xa9\""},
           Case{"\x01", R"(unknown priority "\x01")"},
       }) {
    auto refused = TaskPriority::parse_or_refuse(c.word);
    ASSERT_FALSE(refused) << c.word;
    EXPECT_EQ(refused.error().display(), c.text);
  }
}

// Takes the words by value so that each can be moved into its Closed wrapper.
std::vector<std::string_view> normalised(std::vector<std::string> words) {
  std::vector<Closed<ProjectSection>> stored;
  for (auto& word : words) stored.emplace_back(std::move(word));
  std::vector<std::string_view> result;
  for (ProjectSection section : normalise_sections(stored)) result.push_back(section.word());
  return result;
}

TEST(NormaliseSections, KeepsKnownSectionsOnceInMemberOrder) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(normalised({"standups", "wiki", "bogus", "wiki"}), (Words{"wiki", "standups"}));
  EXPECT_EQ(normalised({"bogus"}), Words{});
  EXPECT_EQ(normalised({}), Words{});
  // Near misses set no flag: wrong case, a singular form, an empty word and a trailing space.
  EXPECT_EQ(normalised({"Wiki", "meeting", "", "topics "}), Words{});
  // The input is in exactly reverse order, so the result can only come from member order.
  EXPECT_EQ(normalised({"standups", "deadlines", "actors", "topics", "meetings", "wiki"}),
            (Words{"wiki", "meetings", "topics", "actors", "deadlines", "standups"}));
}

}  // namespace
}  // namespace tessel::domain
