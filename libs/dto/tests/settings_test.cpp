// The settings as the page receives them: every key in the file's order, the tokens replaced by the
// placeholder when set, and the 64-bit numbers saturated to 32 bits.
#include "tessel/dto/settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dto_test_support.hpp"

namespace tessel::dto::settings {
namespace {

using testing::page_json;

::tessel::settings::Config stored_config() {
  ::tessel::settings::Config config;
  // Each group mixes set and empty values, because an empty text must still be sent as a key with
  // "".
  config.json_data_dir = "/home/ada/data";
  config.attachments_dir = "";
  config.backups_dir = "/home/ada/backups";
  config.atlassian_email = "ada@example.com";
  // One token is set and the other is empty, so a single answer shows both the placeholder and the
  // plain "".
  config.atlassian_jira_token = "jira-secret-token";
  config.atlassian_confluence_token = "";
  config.overview_filters = {"p1", "tasks", "high"};
  config.reminder_panel_project = "";
  // Reminder days come first, then deadline days; the zero must be written, not left out.
  config.due_windows = {0, 14};
  config.data_version = 13;
  config.theme = "sepia";
  return config;
}

TEST(ConfigAnswer, CarriesEveryKeyButNeverAToken) {
  const ::tessel::settings::Config config = stored_config();
  // The record is filled in member order: the settings, the default folder, the path of the
  // settings file, the folder in use. The last three are all texts, so swapping two would still
  // compile.
  SettingsInfoDto info{ConfigDto::from(config), "/home/ada/Library/Application Support/hearthdesk",
                       "/home/ada/Library/Application Support/hearthdesk/settings.json",
                       "/home/ada/data"};
  const std::string text = page_json(info);
  EXPECT_EQ(
      text,
      R"({"config":{"jsonDataDir":"/home/ada/data","attachmentsDir":"",)"
      R"("backupsDir":"/home/ada/backups","atlassianEmail":"ada@example.com",)"
      R"("atlassianJiraToken":"••••••••","atlassianConfluenceToken":"",)"
      R"("overviewFilters":{"projectFilter":"p1","resourceType":"tasks","priorityFilter":"high"},)"
      R"("reminderPanelProject":"","dueWindows":{"reminderDays":0,"deadlineDays":14},)"
      R"("dataVersion":13,"theme":"sepia"},)"
      R"("defaultJsonDir":"/home/ada/Library/Application Support/hearthdesk",)"
      R"("configPath":"/home/ada/Library/Application Support/hearthdesk/settings.json",)"
      R"("currentDataDir":"/home/ada/data"})");
  // Searches the whole answer, so the token may not turn up under another key either.
  EXPECT_EQ(text.find("jira-secret-token"), std::string::npos);
  EXPECT_EQ(config, stored_config());  // the settings record is left untouched
}

TEST(ConfigAnswer, ASetTokenIsThePlaceholderWhateverItHolds) {
  ::tessel::settings::Config config;
  // Only the empty text counts as unset: a single space already gives the placeholder. A stored
  // text equal to the placeholder gives the same answer, so the page can't tell the two apart.
  config.atlassian_jira_token = " ";
  config.atlassian_confluence_token = std::string(kTokenPlaceholder);
  const ConfigDto answer = ConfigDto::from(config);
  EXPECT_EQ(answer.atlassian_jira_token, kTokenPlaceholder);
  EXPECT_EQ(answer.atlassian_confluence_token, kTokenPlaceholder);
  EXPECT_EQ(ConfigDto::from(::tessel::settings::Config{}).atlassian_jira_token, "");
}

TEST(ConfigAnswer, NumbersAreSaturatedToThirtyTwoBits) {
  ::tessel::settings::Config config;
  // 5000000000 is cut to the 32-bit maximum and -5000000000 to the minimum, instead of wrapping
  // around; -3 fits and stays as it is.
  config.data_version = 5'000'000'000;
  config.due_windows = {-5'000'000'000, -3};
  const ConfigDto answer = ConfigDto::from(config);
  EXPECT_EQ(answer.data_version, 2147483647);
  EXPECT_EQ(answer.due_windows.reminder_days, -2147483648LL);
  EXPECT_EQ(answer.due_windows.deadline_days, -3);
  // The two limits themselves pass unchanged. The LL is there because the minus applies to
  // 2147483648, which doesn't fit a 32-bit int.
  EXPECT_EQ(saturate_to_i32(2147483647), 2147483647);
  EXPECT_EQ(saturate_to_i32(-2147483648LL), -2147483648LL);
}

TEST(SettingsAnswers, FiltersAndWindowsStandAloneWithTheSameKeys) {
  // Quotes inside a filter are escaped like those of other texts.
  EXPECT_EQ(page_json(OverviewFiltersDto{"", "all", "\"x\""}),
            R"({"projectFilter":"","resourceType":"all","priorityFilter":"\"x\""})");
  EXPECT_EQ(page_json(DueWindowsDto{7, -1}), R"({"reminderDays":7,"deadlineDays":-1})");
}

}  // namespace
}  // namespace tessel::dto::settings
