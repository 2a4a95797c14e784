/*
 * Checks the paths, defaults, JSON form and credential handling of the settings record, mostly
 * through tables of inputs and expected results, without writing a file. One test changes the
 * process's HOME variable and puts it back, so nothing else may read or change the environment
 * meanwhile.
 */
#include "tessel/settings/config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/settings/locations.hpp"

namespace tessel::settings {
namespace {

using gocompat::json::from_slice;
using gocompat::json::to_vec_indent;

// The join cleans the home as well as adding to it: a trailing or doubled slash goes, and "/home/a
// b//c/.." loses "c" to the ".." and becomes "/home/a b". An empty home adds nothing in front, so
// the result is a relative path.
TEST(Locations, FollowHomeByteForByteAndCleanTheJoin) {
  struct Case {
    std::string_view home;
    std::string_view dir;
  };
  for (const Case& c : {
           Case{"/Users/me", "/Users/me/Library/Application Support/hearthdesk"},
           Case{"/Users/me/", "/Users/me/Library/Application Support/hearthdesk"},
           Case{"/", "/Library/Application Support/hearthdesk"},
           Case{"", "Library/Application Support/hearthdesk"},
           Case{"/home/a b//c/..", "/home/a b/Library/Application Support/hearthdesk"},
       }) {
    const Locations locations = Locations::under_home(c.home);
    EXPECT_EQ(locations.dir, c.dir) << c.home;
    EXPECT_EQ(locations.settings_file, std::string(c.dir) + "/settings.json") << c.home;
  }
  EXPECT_EQ(Locations::under_home("/Users/me").default_backups_dir(),
            "/Users/me/Library/Application Support/hearthdesk-backups");
}

TEST(Locations, FromEnvReadsHomeAndTakesUnsetAsEmpty) {
  const char* saved = std::getenv("HOME");
  // The text is copied because a later setenv or unsetenv may invalidate the pointer that getenv
  // returned.
  const std::optional<std::string> original =
      saved ? std::optional<std::string>(saved) : std::nullopt;

  ASSERT_EQ(::setenv("HOME", "/tmp/someone", 1), 0);
  EXPECT_EQ(Locations::from_env(), Locations::under_home("/tmp/someone"));
  ASSERT_EQ(::unsetenv("HOME"), 0);
  EXPECT_EQ(Locations::from_env().settings_file,
            "Library/Application Support/hearthdesk/settings.json");

  // Later tests in this process see the old value again. If HOME was unset at the start, the
  // unsetenv above has already restored that state.
  if (original) ::setenv("HOME", original->c_str(), 1);
}

TEST(ApplyDefaults, FillsBothFoldersOfTheZeroRecordAndNothingElse) {
  const Locations locations = Locations::under_home("/Users/me");
  Config config;
  EXPECT_TRUE(config.apply_defaults(locations));

  Config expected;
  expected.json_data_dir = "/Users/me/Library/Application Support/hearthdesk";
  expected.backups_dir = "/Users/me/Library/Application Support/hearthdesk-backups";
  EXPECT_EQ(config, expected);
  // With both folders filled nothing is left to change, so a second start does not rewrite the
  // file.
  EXPECT_FALSE(config.apply_defaults(locations));
}

// The byte 0xFF cannot occur in UTF-8, so it is shown as U+FFFD, whose encoding is EF BF BD. Only
// the text put into the record is replaced this way; the locations themselves are passed as const
// and keep their path.
TEST(ApplyDefaults, ShowsAFolderThatIsNotUtf8WithReplacementCharacters) {
  Config config;
  config.apply_defaults(Locations::under_home("/home/\xff"));
  EXPECT_EQ(config.json_data_dir, "/home/\xEF\xBF\xBD/Library/Application Support/hearthdesk");
}

// Words match exactly: a capital letter or a space before or after puts a word outside its set.
// The two filters are judged apart, so "deadlines" survives beside a refused "LOW", and one
// replacement is enough to report a change.
TEST(ApplyDefaults, ReplacesOnlyNonEmptyFilterWordsOutsideTheirSets) {
  struct Case {
    std::string_view resource_type;
    std::string_view priority_filter;
    bool changed;
    std::string_view resource_after;
    std::string_view priority_after;
  };
  for (const Case& c : {
           Case{"", "", false, "", ""},
           Case{"tasks", "low", false, "tasks", "low"},
           Case{"all", "all", false, "all", "all"},
           Case{"Tasks", "low", true, "all", "low"},
           Case{"deadlines", "LOW", true, "deadlines", "all"},
           Case{" tasks", "none ", true, "all", "all"},
       }) {
    Config config;
    // Both folders are set beforehand, so only a filter can make apply_defaults report a change.
    config.json_data_dir = "/data";
    config.backups_dir = "/backups";
    // "Neon" is no theme word, yet it must survive: an unknown theme is handled by
    // ThemeWords::resolve when it is read, not by the defaults.
    config.theme = "Neon";
    config.overview_filters.resource_type = c.resource_type;
    config.overview_filters.priority_filter = c.priority_filter;
    EXPECT_EQ(config.apply_defaults(Locations::under_home("/h")), c.changed) << c.resource_type;
    EXPECT_EQ(config.overview_filters.resource_type, c.resource_after);
    EXPECT_EQ(config.overview_filters.priority_filter, c.priority_after);
    EXPECT_EQ(config.json_data_dir, "/data");
    EXPECT_EQ(config.backups_dir, "/backups");
    EXPECT_EQ(config.theme, "Neon");
  }
}

// Compared byte for byte, so the two-space indent, the key order and the lack of a final newline
// all count. The values -5 and 0 for the day counts show that the codec does not limit their
// range.
constexpr std::string_view kFullFile = R"({
  "jsonDataDir": "/data",
  "attachmentsDir": "/attachments",
  "backupsDir": "/backups",
  "atlassianEmail": "me@example.com",
  "atlassianJiraToken": "jira-secret",
  "atlassianConfluenceToken": "confluence-secret",
  "overviewFilters": {
    "projectFilter": "p1",
    "resourceType": "tasks",
    "priorityFilter": "high"
  },
  "reminderPanelProject": "p2",
  "dueWindows": {
    "reminderDays": -5,
    "deadlineDays": 0
  },
  "dataVersion": 13,
  "theme": "paper"
})";

// Checking both directions against one text catches a key that is misspelt alike in reading and
// writing, which a plain round trip would miss.
TEST(ConfigFile, WritesAllElevenKeysInOrderAndReadsBackEqual) {
  Config config{
      .json_data_dir = "/data",
      .attachments_dir = "/attachments",
      .backups_dir = "/backups",
      .atlassian_email = "me@example.com",
      .atlassian_jira_token = "jira-secret",
      .atlassian_confluence_token = "confluence-secret",
      .overview_filters = {.project_filter = "p1",
                           .resource_type = "tasks",
                           .priority_filter = "high"},
      .reminder_panel_project = "p2",
      .due_windows = {.reminder_days = -5, .deadline_days = 0},
      .data_version = 13,
      .theme = "paper",
  };
  EXPECT_EQ(to_vec_indent(config).value(), kFullFile);
  EXPECT_EQ(from_slice<Config>(kFullFile).value(), config);
}

// Empty text and zero numbers are written out, not left out.
TEST(ConfigFile, WritesTheZeroRecordWithEveryKey) {
  EXPECT_EQ(to_vec_indent(Config{}).value(), R"({
  "jsonDataDir": "",
  "attachmentsDir": "",
  "backupsDir": "",
  "atlassianEmail": "",
  "atlassianJiraToken": "",
  "atlassianConfluenceToken": "",
  "overviewFilters": {
    "projectFilter": "",
    "resourceType": "",
    "priorityFilter": ""
  },
  "reminderPanelProject": "",
  "dueWindows": {
    "reminderDays": 0,
    "deadlineDays": 0
  },
  "dataVersion": 0,
  "theme": ""
})");
}

TEST(ConfigFile, ReadsByTheCodecRules) {
  // A null for the whole file changes nothing, so it reads like an empty object.
  EXPECT_EQ(from_slice<Config>("null").value(), Config{});
  EXPECT_EQ(from_slice<Config>("{}").value(), Config{});

  // Keys match whatever their letter case, an unknown key such as "x" is skipped, and a null
  // leaves the field as it was, so the earlier "neon" stays.
  const Config folded =
      from_slice<Config>(R"({"JSONDATADIR": "/a", "theme": "neon", "theme": null, "x": 1})")
          .value();
  EXPECT_EQ(folded.json_data_dir, "/a");
  EXPECT_EQ(folded.theme, "neon");

  // A repeated object key is read into the same nested record: the second one replaces "tasks"
  // with "topics" but leaves "p" from the first in place.
  const Config merged = from_slice<Config>(
                            R"({"overviewFilters": {"projectFilter": "p", "resourceType": "tasks"},
                                "overviewFilters": {"resourceType": "topics"}})")
                            .value();
  EXPECT_EQ(
      merged.overview_filters,
      (OverviewFilters{.project_filter = "p", .resource_type = "topics", .priority_filter = ""}));
}

// No value is converted to fit: the text "13" is not taken as a number, and 1.5 is not rounded. In
// the last row the input ends after its single byte, so the error is placed at byte 1.
TEST(ConfigFile, RefusesValuesOfTheWrongKind) {
  struct Case {
    std::string_view file;
    std::string_view error;
  };
  for (const Case& c : {
           Case{"[]", "cannot read array into struct"},
           Case{"\"text\"", "cannot read string into struct"},
           Case{"7", "cannot read number into struct"},
           Case{R"({"theme": 1})", "cannot read number into string"},
           Case{R"({"dataVersion": "13"})", "cannot read string into int"},
           Case{R"({"dataVersion": 1.5})", "cannot read number 1.5 into int"},
           Case{R"({"dueWindows": []})", "cannot read array into struct"},
           Case{"{", "invalid JSON at byte 1: expected a string key"},
       }) {
    const auto read = from_slice<Config>(c.file);
    ASSERT_FALSE(read.has_value()) << c.file;
    EXPECT_EQ(read.error().display(), c.error) << c.file;
  }
}

// The comparison is exact: the placeholder with a space after it is stored as a new token, and an
// empty text clears the old one. Each row sends the same text for both tokens, so both fields must
// follow the same rule.
TEST(Config, SavedCredentialsKeepAStoredTokenOnlyWhereThePlaceholderCameBack) {
  const std::string placeholder(kTokenPlaceholder);
  struct Case {
    std::string sent;
    std::string kept;
  };
  for (const Case& c : {Case{placeholder, "stored"}, Case{"", ""}, Case{"new", "new"},
                        Case{placeholder + " ", placeholder + " "}}) {
    Config config;
    config.atlassian_email = "old@example.org";
    config.atlassian_jira_token = "stored";
    config.atlassian_confluence_token = "stored";
    config.set_atlassian_credentials("me@example.org", c.sent, c.sent);
    EXPECT_EQ(config.atlassian_email, "me@example.org");
    EXPECT_EQ(config.atlassian_jira_token, c.kept) << c.sent;
    EXPECT_EQ(config.atlassian_confluence_token, c.kept) << c.sent;
  }
}

}  // namespace
}  // namespace tessel::settings
