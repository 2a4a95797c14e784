// The settings commands through the dispatcher against a temporary home folder: readers fill the
// defaults in memory and never write, changes touch only their own keys, refused words leave the
// file as it was, and the tokens never reach the page.
#include "tessel/dto/settings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/command_fixture.hpp"
#include "tessel/settings/locations.hpp"

namespace tessel {
namespace {

using testing::Answer;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::write_file;

// store and stored go straight to the settings file, past the commands. That works because the
// commands see the file as it is at each call, so a test can swap its content between two calls.
class SettingsCommands : public testing::CommandFixture {
 protected:
  std::string settings_dir() const { return settings::Locations::under_home(home_.path()).dir; }
  std::string stored() const { return read_file(settings_file()); }
  void store(std::string_view json) { write_file(settings_file(), json); }
};

TEST_F(SettingsCommands, ReadersGiveTheDefaultsWithoutAFileAndWriteNothing) {
  // No settings file exists yet, so these answers are defaults made up in memory.
  EXPECT_EQ(call("get_due_windows"), resolved(R"({"reminderDays":7,"deadlineDays":7})"));
  EXPECT_EQ(call("get_overview_filters"),
            resolved(R"({"projectFilter":"","resourceType":"all","priorityFilter":"all"})"));
  EXPECT_EQ(call("get_theme"), resolved(R"("default")"));
  EXPECT_EQ(call("get_reminder_panel_project"), resolved(R"("")"));
  // get_info shows the configuration as stored: the day counts are 0 and the filter and theme
  // words empty, where the single readers above answer 7, "all" and "default". The data and
  // backups folders are the exception and are filled in, the second as the settings folder with
  // "-backups" added.
  EXPECT_EQ(call("get_info"),
            resolved(R"({"config":{"jsonDataDir":")" + settings_dir() +
                     R"(","attachmentsDir":"","backupsDir":")" + settings_dir() +
                     R"(-backups","atlassianEmail":"","atlassianJiraToken":"",)"
                     R"("atlassianConfluenceToken":"","overviewFilters":{"projectFilter":"",)"
                     R"("resourceType":"","priorityFilter":""},"reminderPanelProject":"",)"
                     R"("dueWindows":{"reminderDays":0,"deadlineDays":0},"dataVersion":0,)"
                     R"("theme":""},"defaultJsonDir":")" +
                     settings_dir() + R"(","configPath":")" + settings_file() +
                     R"(","currentDataDir":")" + home_ / "data" + R"("})"));
  // This is the text for a file that does not exist, so none of the readers created one.
  EXPECT_EQ(stored(), "<missing>");
}

TEST_F(SettingsCommands, DueWindowsReadZeroOrLessAsSevenAndSaturate) {
  // The stored number is 64 bits wide because the last case, 5000000000, does not fit into the 32
  // bits that the answer uses.
  struct Case {
    std::int64_t stored;
    std::int32_t read;
  };
  // Zero and less read as 7. Larger numbers pass unchanged up to 2147483647, the greatest 32-bit
  // value, and 5000000000 is cut down to it.
  for (const Case& c : {Case{0, 7}, Case{-5, 7}, Case{14, 14}, Case{2147483646, 2147483646},
                        Case{2147483647, 2147483647}, Case{5000000000, 2147483647}}) {
    store(R"({"dueWindows": {"reminderDays": )" + std::to_string(c.stored) +
          R"(, "deadlineDays": 1}})");
    // The deadline count stays 1 throughout, which shows that each of the two numbers is corrected
    // on its own.
    EXPECT_EQ(call("get_due_windows"),
              resolved(R"({"reminderDays":)" + std::to_string(c.read) + R"(,"deadlineDays":1})"))
        << c.stored;
  }
  // Saved as sent; the answer of get_due_windows differs from the stored numbers get_info shows.
  EXPECT_EQ(call("save_due_windows", R"({"reminderDays": 0, "deadlineDays": -3})"),
            resolved("null"));
  EXPECT_EQ(call("get_due_windows"), resolved(R"({"reminderDays":7,"deadlineDays":7})"));
  EXPECT_NE(call("get_info").text.find(R"("dueWindows":{"reminderDays":0,"deadlineDays":-3})"),
            std::string::npos);
  // An argument is held to the 32-bit range and refused beyond it, whereas a number already in the
  // file is cut to fit.
  EXPECT_EQ(call("save_due_windows", R"({"reminderDays": 3000000000, "deadlineDays": 1})"),
            rejected("invalid args `reminderDays` for command `save_due_windows`: invalid value: "
                     "integer `3000000000`, expected i32"));
}

TEST_F(SettingsCommands, OverviewFiltersCheckThePriorityFirstAndRefuseWithoutWriting) {
  // Empty resource and priority words are saved as "all". The empty project filter stays empty.
  EXPECT_EQ(call("save_overview_filters",
                 R"({"projectFilter": "", "resourceType": "", "priorityFilter": ""})"),
            resolved("null"));
  // The search covers several lines with their indentation, so it also fixes the order and layout
  // of the keys in the file.
  EXPECT_NE(stored().find(R"("overviewFilters": {
    "projectFilter": "",
    "resourceType": "all",
    "priorityFilter": "all"
  })"),
            std::string::npos)
      << stored();
  const std::string before = stored();
  // Both words are wrong here and only the priority is named. The next call corrects it, and then
  // the resource type is refused.
  EXPECT_EQ(call("save_overview_filters",
                 R"({"projectFilter": "p", "resourceType": "Tasks", "priorityFilter": "Urgent"})"),
            rejected("unknown overview priority filter \"Urgent\""));
  EXPECT_EQ(call("save_overview_filters",
                 R"({"projectFilter": "p", "resourceType": "Tasks", "priorityFilter": "all"})"),
            rejected("unknown overview resource type \"Tasks\""));
  EXPECT_EQ(stored(), before);

  EXPECT_EQ(
      call("save_overview_filters",
           R"({"projectFilter": "any text", "resourceType": "tasks", "priorityFilter": "high"})"),
      resolved("null"));
  // The project filter is free text and comes back unchecked, unlike the two words beside it.
  EXPECT_EQ(
      call("get_overview_filters"),
      resolved(R"({"projectFilter":"any text","resourceType":"tasks","priorityFilter":"high"})"));
  // A stored word outside its set reads as "all".
  store(R"({"overviewFilters": {"resourceType": "Topics", "priorityFilter": "none"}})");
  // "none" is a known priority and stays. "Topics" is not a known resource type, and the missing
  // project filter reads as empty.
  EXPECT_EQ(call("get_overview_filters"),
            resolved(R"({"projectFilter":"","resourceType":"all","priorityFilter":"none"})"));
}

TEST_F(SettingsCommands, ThemeWordsAreExactAndARefusalLeavesTheFileUnchanged) {
  // "PAPER" differs from the theme "paper" only in case, yet it counts as unknown: get_theme falls
  // back to the default while get_info shows the word as stored.
  store(R"({"theme": "PAPER", "reminderPanelProject": "p1"})");
  EXPECT_EQ(call("get_theme"), resolved(R"("default")"));
  EXPECT_NE(call("get_info").text.find(R"("theme":"PAPER")"), std::string::npos);
  const std::string before = stored();
  EXPECT_EQ(call("set_theme", R"({"name": "Neon"})"), rejected("unknown theme \"Neon\""));
  EXPECT_EQ(stored(), before);

  EXPECT_EQ(call("set_theme", R"({"name": "neon"})"), resolved("null"));
  EXPECT_EQ(call("get_theme"), resolved(R"("neon")"));
  // The panel project was in the file before the theme changed, so this shows that set_theme kept
  // it.
  EXPECT_EQ(call("get_reminder_panel_project"), resolved(R"("p1")"));

  // A file that does not decode is reported and never overwritten.
  store("{not json");
  const Answer refused = call("set_theme", R"({"name": "paper"})");
  EXPECT_FALSE(refused.resolved);
  // rfind with position 0 can match only at the start, so this checks that the text begins with
  // the path of the file.
  EXPECT_EQ(refused.text.rfind(settings_file() + ": ", 0), 0u) << refused.text;
  EXPECT_EQ(stored(), "{not json");
  // The defaults cover a missing file or an unknown word, not a file that cannot be decoded. The
  // reader reports the same text as the refused change.
  EXPECT_EQ(call("get_theme"), refused);
}

TEST_F(SettingsCommands, TokensReachThePageOnlyAsAPlaceholderThatSavesBackAsTheStoredToken) {
  // The spaces around the address are sent on purpose: it is stored and shown untrimmed.
  EXPECT_EQ(call("save_atlassian_config",
                 R"({"email": " a@b.c ", "jiraToken": "jira-secret", "confluenceToken": "conf"})"),
            resolved("null"));
  EXPECT_NE(stored().find(R"("atlassianJiraToken": "jira-secret")"), std::string::npos);
  const std::string placeholder(dto::settings::kTokenPlaceholder);
  const Answer info = call("get_info");
  // "secret" is part of the stored token, so finding it anywhere in the answer would mean that the
  // token reached the page.
  EXPECT_EQ(info.text.find("secret"), std::string::npos);
  EXPECT_NE(info.text.find(R"("atlassianEmail":" a@b.c ","atlassianJiraToken":")" + placeholder +
                           R"(","atlassianConfluenceToken":")" + placeholder + "\""),
            std::string::npos)
      << info.text;

  // The placeholder keeps the stored token; an empty text clears it; a new text replaces it.
  EXPECT_EQ(call("save_atlassian_config", R"({"email": "x@y.z", "jiraToken": ")" + placeholder +
                                              R"(", "confluenceToken": ""})"),
            resolved("null"));
  EXPECT_NE(stored().find(R"("atlassianJiraToken": "jira-secret")"), std::string::npos);
  EXPECT_NE(stored().find(R"("atlassianConfluenceToken": "")"), std::string::npos);
  // The Confluence token was cleared by the call before, so the placeholder now stands for an
  // empty token. It must stay empty, and the placeholder itself must not be stored.
  EXPECT_EQ(call("save_atlassian_config",
                 R"({"email": "x@y.z", "jiraToken": "new", "confluenceToken": ")" + placeholder +
                     R"("})"),
            resolved("null"));
  EXPECT_NE(stored().find(R"("atlassianJiraToken": "new")"), std::string::npos);
  EXPECT_NE(stored().find(R"("atlassianConfluenceToken": "")"), std::string::npos);
}

TEST_F(SettingsCommands, SavedDataFolderShowsWhileTheOpenOneStaysInUse) {
  // Saving a folder changes what get_info gives as "jsonDataDir", while "currentDataDir" still
  // names the folder this state was opened on.
  EXPECT_EQ(call("save_config", R"({"jsonDataDir": "/elsewhere"})"), resolved("null"));
  Answer info = call("get_info");
  EXPECT_NE(info.text.find(R"("jsonDataDir":"/elsewhere")"), std::string::npos);
  EXPECT_NE(info.text.find(R"("currentDataDir":")" + home_ / "data" + "\""), std::string::npos);

  // An empty folder is stored as empty and shown as the settings folder, so the default is worked
  // out on reading and never written to the file.
  EXPECT_EQ(call("save_config", R"({"jsonDataDir": ""})"), resolved("null"));
  EXPECT_NE(call("get_info").text.find(R"("jsonDataDir":")" + settings_dir() + "\""),
            std::string::npos);
  EXPECT_NE(stored().find(R"("jsonDataDir": "")"), std::string::npos);
  // Other keys survive each change.
  EXPECT_EQ(call("save_reminder_panel_project", R"({"projectId": "p9"})"), resolved("null"));
  EXPECT_EQ(call("set_theme", R"({"name": "paper"})"), resolved("null"));
  EXPECT_EQ(call("get_reminder_panel_project"), resolved(R"("p9")"));
}

TEST_F(SettingsCommands, PickFolderAnswersTheChoiceOrTheEmptyText) {
  // With no outcome queued the fake answers as cancelled, which the page receives as an empty text
  // and not as an error.
  EXPECT_EQ(call("pick_folder"), resolved(R"("")"));
  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, "/some/folder"});
  EXPECT_EQ(call("pick_folder"), resolved(R"("/some/folder")"));
  ASSERT_EQ(pickers_.requests.size(), 2u);
  EXPECT_EQ(pickers_.requests[0],
            (PickRequest{PickRequest::Kind::kFolder, "Select data directory", std::nullopt}));
  // Picking only answers the chosen path; storing it takes a separate save_config.
  EXPECT_EQ(stored(), "<missing>");
}

}  // namespace
}  // namespace tessel
