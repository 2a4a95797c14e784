// The link-preview command through the dispatcher, against a real settings file: the order of its
// checks and their texts. The lookups themselves go to a scripted client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "atlassian_api.hpp"
#include "support/command_harness.hpp"
#include "tessel/atlassian/testing/scripted_client.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel {
namespace {

using atlassian::testing::ScriptedClient;
using testing::rejected;

constexpr std::string_view kIssue = "https://acme.atlassian.net/browse/WEB-7?focus=1#c";
constexpr std::string_view kPage = "https://acme.atlassian.net/wiki/spaces/OPS/pages/99/Runbook";
constexpr std::string_view kJiraMissing =
    "Jira credentials not configured \xE2\x80\x94 add your email and Jira API token in Settings";
constexpr std::string_view kConfluenceMissing =
    "Confluence credentials not configured \xE2\x80\x94 add your email and Confluence API token "
    "in Settings";

class LinkPreviewCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened =
        state::AppState::open(settings::Store(locations_), home_ / "data", nullptr, nullptr);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    state_ = std::move(*opened);
  }

  void write_settings(std::string_view json) const {
    std::filesystem::create_directories(locations_.dir);
    std::ofstream(locations_.settings_file) << json;
  }

  testing::Answer call(std::string_view url) {
    return call_arguments(nlohmann::json{{"url", url}}.dump());
  }
  testing::Answer call_arguments(std::string_view arguments_json) {
    testing::InlineRunner runner;
    return testing::call_json(
        runner, CommandContext{.state = state_.get(), .app = nullptr, .page = nullptr},
        "fetch_link_preview", arguments_json);
  }

  test_support::TempFolder home_;
  settings::Locations locations_ = settings::Locations::under_home(home_.path());
  std::unique_ptr<state::AppState> state_;
};

TEST_F(LinkPreviewCommandTest, RecognitionComesBeforeCredentialsAndTheirTextsNameTheProduct) {
  // No settings file: every setting reads as empty.
  EXPECT_EQ(call("https://example.com/WEB-7"),
            rejected("not a recognized Confluence or Jira link"));
  EXPECT_EQ(call(kIssue), rejected(std::string(kJiraMissing)));
  EXPECT_EQ(call(kPage), rejected(std::string(kConfluenceMissing)));

  write_settings(R"({"atlassianEmail": "me@example.com", "atlassianConfluenceToken": "secret"})");
  EXPECT_EQ(call(kIssue), rejected(std::string(kJiraMissing)));
  // Not trimmed: a blank in front, or a key in lower case, is not a link.
  EXPECT_EQ(call(" " + std::string(kPage)), rejected("not a recognized Confluence or Jira link"));
  EXPECT_EQ(call("https://acme.atlassian.net/browse/web-7"),
            rejected("not a recognized Confluence or Jira link"));
}

TEST_F(LinkPreviewCommandTest, SettingsThatDoNotDecodeFailEveryPreviewFirst) {
  write_settings("{\"atlassianEmail\": ");
  const testing::Answer answer = call("not a link");
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text, locations_.settings_file + ": invalid JSON at byte 19: expected a value");
}

TEST_F(LinkPreviewCommandTest, UrlArgumentMustBeText) {
  EXPECT_EQ(call_arguments("{}"),
            rejected("invalid args `url` for command `fetch_link_preview`: command "
                     "fetch_link_preview missing required key url"));
  EXPECT_EQ(call_arguments(R"({"url": 5})"),
            rejected("invalid args `url` for command `fetch_link_preview`: invalid type: integer "
                     "`5`, expected a string"));
}

TEST_F(LinkPreviewCommandTest, AnswersThePreviewRecordWithEmptyKeysLeftOut) {
  write_settings(
      R"({"atlassianEmail": "me@example.com", "atlassianJiraToken": " ", "atlassianConfluenceToken": "c"})");
  const ScriptedClient jira(200, R"({"key": "WEB-7", "fields": {"summary": "Login fails",
      "status": {"name": "Open"}, "issuetype": {"name": ""}, "project": {"key": "WEB"}}})");
  const auto issue = atlassian_api::fetch_preview(state_->settings(), kIssue, jira);
  ASSERT_TRUE(issue.has_value()) << issue.error();
  EXPECT_EQ(gocompat::json::to_vec_compact(*issue).value(),
            R"({"type":"jira","title":"WEB-7: Login fails","subtitle":"WEB","status":"Open",)"
            R"("url":"https://acme.atlassian.net/browse/WEB-7?focus=1#c"})");
  EXPECT_EQ(jira.requests().at(0).password, " ");

  const ScriptedClient confluence(200, R"({"title": "Runbook", "space": {"name": "Operations"}})");
  const auto page = atlassian_api::fetch_preview(state_->settings(), kPage, confluence);
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_EQ(gocompat::json::to_vec_compact(*page).value(),
            R"({"type":"confluence","title":"Runbook","subtitle":"Operations",)"
            R"("url":"https://acme.atlassian.net/wiki/spaces/OPS/pages/99/Runbook"})");
  EXPECT_EQ(confluence.requests().at(0).password, "c");

  const auto refused =
      atlassian_api::fetch_preview(state_->settings(), kPage, ScriptedClient(403, "{}"));
  EXPECT_EQ(refused, std::unexpected(std::string("authentication failed \xE2\x80\x94 check your "
                                                 "Atlassian email and API token in Settings")));
}

}  // namespace
}  // namespace tessel
