/*
 * Checks how the words stored in the settings turn into typed values and back. Strict parsing
 * accepts exact words and refuses others with an error quoting the word, while resolving the theme
 * of a Config falls back to the default instead of failing.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "tessel/settings/config.hpp"
#include "tessel/settings/overview.hpp"
#include "tessel/settings/theme.hpp"

namespace tessel::settings {
namespace {

// Reading word() back after parsing checks both directions. "all" is a filter value of its own, so
// priority() is asked only of "urgent".
TEST(Words, ParseWholeWordsExactly) {
  EXPECT_EQ(Theme::parse_or_refuse("neon").value(), Theme::kNeon);
  EXPECT_EQ(Theme::parse_or_refuse("paper").value().word(), "paper");
  EXPECT_EQ(OverviewResourceType::parse_or_refuse("reminders").value(),
            OverviewResourceType::kReminders);
  EXPECT_EQ(OverviewPriorityFilter::parse_or_refuse("all").value(), OverviewPriorityFilter::all());
  EXPECT_EQ(OverviewPriorityFilter::parse_or_refuse("all").value().word(), "all");
  const OverviewPriorityFilter urgent = OverviewPriorityFilter::parse_or_refuse("urgent").value();
  EXPECT_EQ(urgent.priority(), domain::TaskPriority::kUrgent);
  EXPECT_EQ(urgent.word(), "urgent");
}

TEST(Words, RefuseOtherWordsWithTheWordQuoted) {
  // One word with the refusal expected from each of the three parsers.
  struct Case {
    std::string_view word;
    std::string_view theme;
    std::string_view resource_type;
    std::string_view priority_filter;
  };
  // Case counts, so "ALL" is refused although "all" is a priority filter. In the last case the
  // word holds a real quote and newline, while the raw strings expect them escaped as \" and \n.
  for (const Case& c : {
           Case{"", R"(unknown theme "")", R"(unknown overview resource type "")",
                R"(unknown overview priority filter "")"},
           Case{"Neon", R"(unknown theme "Neon")", R"(unknown overview resource type "Neon")",
                R"(unknown overview priority filter "Neon")"},
           Case{"ALL", R"(unknown theme "ALL")", R"(unknown overview resource type "ALL")",
                R"(unknown overview priority filter "ALL")"},
           Case{"a\"b\n", R"(unknown theme "a\"b\n")", R"(unknown overview resource type "a\"b\n")",
                R"(unknown overview priority filter "a\"b\n")"},
       }) {
    EXPECT_EQ(Theme::parse_or_refuse(c.word).error(), SettingsError::invalid(std::string(c.theme)));
    EXPECT_EQ(OverviewResourceType::parse_or_refuse(c.word).error().display(), c.resource_type);
    EXPECT_EQ(OverviewPriorityFilter::parse_or_refuse(c.word).error().display(), c.priority_filter);
  }
  // parse gives no message, just a result that tests false.
  EXPECT_FALSE(OverviewResourceType::parse("task"));
  EXPECT_FALSE(OverviewPriorityFilter::parse(" low"));
}

TEST(Words, ResolveAnyStoredThemeText) {
  // Naming the pair type in the first entry lets the braced entries after it convert to it.
  for (const auto& [stored, resolved] : {std::pair<std::string_view, Theme>{"neon", Theme::kNeon},
                                         {"paper", Theme::kPaper},
                                         {"default", Theme::kDefault},
                                         {"Neon", Theme::kDefault},
                                         {"", Theme::kDefault},
                                         {"dark", Theme::kDefault}}) {
    Config config;
    config.theme = stored;
    // Resolving matches case as well: "neon" gives kNeon, but "Neon" gives kDefault.
    EXPECT_EQ(Theme::resolve(config), resolved) << stored;
  }
}

}  // namespace
}  // namespace tessel::settings
