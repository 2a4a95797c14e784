// The link-preview command through the dispatcher, against a real settings file: the order of its
// checks and their texts, with the lookups going to a scripted client; and slow lookups through
// the real client against a local HTTPS server, which hold up no other command.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <vector>

#include "command_registry/dispatcher.hpp"
#include "commands/atlassian/atlassian_api.hpp"
#include "shared/local_tls_server.hpp"
#include "support/command_harness.hpp"
#include "tessel/atlassian/testing/scripted_client.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel {
namespace {

using atlassian::testing::ScriptedClient;
using testing::rejected;

// The query and fragment must not stop the link from being recognized, and the preview's `url` has
// to hand both back unchanged.
constexpr std::string_view kIssue = "https://acme.atlassian.net/browse/WEB-7?focus=1#c";
constexpr std::string_view kPage = "https://acme.atlassian.net/wiki/spaces/OPS/pages/99/Runbook";
// The escaped bytes are an em dash in UTF-8. The space after them matters: a hex escape takes in
// every hex digit that follows, so an `a` directly behind `\x94` would become part of it.
constexpr std::string_view kJiraMissing =
    "Jira credentials not configured \xE2\x80\x94 add your email and Jira API token in Settings";
constexpr std::string_view kConfluenceMissing =
    "Confluence credentials not configured \xE2\x80\x94 add your email and Confluence API token "
    "in Settings";

// Opens a state over a temporary home with neither a clock nor an id source, which is enough for
// commands that make no records. The slow-site test creates statuses and so opens its own state
// with both.
class LinkPreviewCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = state::AppState::open(
        settings::Store(locations_, file::posix_file_system()), home_ / "data",
        file::posix_file_system_beneath(home_ / "data"), nullptr, nullptr);
    // A fatal failure in SetUp keeps the test body from running, so the tests use `state_` without
    // checking it.
    ASSERT_TRUE(opened.has_value()) << opened.error();
    state_ = std::move(*opened);
  }

  // Replaces the whole settings file. The stream is a temporary, so it is flushed and closed at
  // the end of its statement, before a later command reads the file.
  void write_settings(std::string_view json) const {
    std::filesystem::create_directories(locations_.dir);
    std::ofstream(locations_.settings_file) << json;
  }

  // Builds the arguments through the JSON library, so a URL with quotes or other special
  // characters arrives intact.
  testing::Answer call(std::string_view url) {
    return call_arguments(nlohmann::json{{"url", url}}.dump());
  }
  // Takes the arguments as raw JSON so that a test can leave out `url` or give it the wrong type,
  // which `call` cannot do.
  testing::Answer call_arguments(std::string_view arguments_json) {
    testing::InlineRunner runner;
    return testing::call_json(
        runner, CommandContext{.state = state_.get(), .app = nullptr, .page = nullptr},
        "fetch_link_preview", arguments_json);
  }

  // The order of the members counts: `locations_` is made from `home_`, and `state_`, declared
  // last, is destroyed before the folder it works in.
  test_support::TempFolder home_;
  settings::Locations locations_ = settings::Locations::under_home(home_.path());
  std::unique_ptr<state::AppState> state_;
};

TEST_F(LinkPreviewCommandTest, RecognitionComesBeforeCredentialsAndTheirTextsNameTheProduct) {
  // No settings file: every setting reads as empty.
  EXPECT_EQ(call("https://example.com/WEB-7"),
            rejected("not a recognized Confluence or Jira link"));
  // Both links are recognized, so the answer moves on to the missing credentials, with a different
  // text for each product.
  EXPECT_EQ(call(kIssue), rejected(std::string(kJiraMissing)));
  EXPECT_EQ(call(kPage), rejected(std::string(kConfluenceMissing)));

  // The email and the Confluence token are set but no Jira token is; the Jira link must still be
  // refused, as one product's token does not serve for the other.
  write_settings(R"({"atlassianEmail": "me@example.com", "atlassianConfluenceToken": "secret"})");
  EXPECT_EQ(call(kIssue), rejected(std::string(kJiraMissing)));
  // Not trimmed: a blank in front, or a key in lower case, is not a link.
  EXPECT_EQ(call(" " + std::string(kPage)), rejected("not a recognized Confluence or Jira link"));
  EXPECT_EQ(call("https://acme.atlassian.net/browse/web-7"),
            rejected("not a recognized Confluence or Jira link"));
}

TEST_F(LinkPreviewCommandTest, SettingsThatDoNotDecodeFailEveryPreviewFirst) {
  // The text breaks off where a value should start. It is 19 bytes long: one for the brace, 16 for
  // the quoted key, one for the colon and one for the space. The error therefore points at byte
  // 19, its end.
  write_settings("{\"atlassianEmail\": ");
  // This is no link either, yet the settings error is what comes back, so the settings are read
  // before the link is looked at.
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
  // A Jira token of a single space counts as set: it is not trimmed, and it reaches the client as
  // the password, which the request check below confirms.
  write_settings(
      R"({"atlassianEmail": "me@example.com", "atlassianJiraToken": " ", "atlassianConfluenceToken": "c"})");
  // The issue type's name is empty and leaves no trace in the answer: the subtitle is the project
  // key alone, with no separator around it.
  const ScriptedClient jira(200, R"({"key": "WEB-7", "fields": {"summary": "Login fails",
      "status": {"name": "Open"}, "issuetype": {"name": ""}, "project": {"key": "WEB"}}})");
  // Goes past the dispatcher so that the scripted client can be passed in and its requests looked
  // at afterwards.
  const auto issue = atlassian_api::fetch_preview_through(state_->settings(), kIssue, jira);
  ASSERT_TRUE(issue.has_value()) << issue.error().display();
  EXPECT_EQ(gocompat::json::to_vec_compact(*issue).value(),
            R"({"type":"jira","title":"WEB-7: Login fails","subtitle":"WEB","status":"Open",)"
            R"("url":"https://acme.atlassian.net/browse/WEB-7?focus=1#c"})");
  EXPECT_EQ(jira.requests().at(0).password, " ");

  // A page has no status, so the `status` key is missing from the answer instead of being there
  // with an empty text.
  const ScriptedClient confluence(200, R"({"title": "Runbook", "space": {"name": "Operations"}})");
  const auto page = atlassian_api::fetch_preview_through(state_->settings(), kPage, confluence);
  ASSERT_TRUE(page.has_value()) << page.error().display();
  EXPECT_EQ(gocompat::json::to_vec_compact(*page).value(),
            R"({"type":"confluence","title":"Runbook","subtitle":"Operations",)"
            R"("url":"https://acme.atlassian.net/wiki/spaces/OPS/pages/99/Runbook"})");
  EXPECT_EQ(confluence.requests().at(0).password, "c");

  // A 403 is reported as failed authentication. The error is compared both as a value and as the
  // text that is shown for it.
  const auto refused =
      atlassian_api::fetch_preview_through(state_->settings(), kPage, ScriptedClient(403, "{}"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), CommandError(atlassian::AtlassianError::unauthorized()));
  EXPECT_EQ(
      refused.error().display(),
      "authentication failed \xE2\x80\x94 check your Atlassian email and API token in Settings");
}

// Starts command `name` with `arguments` through the dispatcher and returns its answer to come.
std::future<testing::Answer> start(const command_registry::CommandRunners& runners,
                                   const CommandContext& context, std::string name,
                                   nlohmann::json arguments) {
  std::promise<testing::Answer> promise;
  // The future has to be taken before the promise moves into the responder, since a moved-from
  // promise has no shared state left.
  std::future<testing::Answer> answer = promise.get_future();
  command_registry::handle(
      CommandRequest(std::move(name), std::move(arguments),
                     std::make_unique<testing::RecordingResponder>(std::move(promise)), context),
      runners);
  return answer;
}

// Sixteen previews of an issue whose site answers only after nine seconds, and meanwhile a
// hundred other commands one after the other: all of those are answered while every preview is
// still waiting, so none of them waited for a worker behind a preview. Stopping the server then
// ends the previews at once.
TEST_F(LinkPreviewCommandTest, SlowSitesHoldUpNoOtherCommand) {
  // Makes libcurl bypass any proxy the machine has set, so the connection reaches the local
  // server. The variable belongs to the whole process and stays set after this test.
  setenv("no_proxy", "*", 1);
  // Optional, so that the test can end the server at a chosen moment with `reset`.
  std::optional<atlassian::testing::LocalTlsServer> server(std::in_place);
  ASSERT_TRUE(server->running());
  atlassian::CurlOptions options;
  options.ca_file = server->ca_file();
  // Connections for the real host name are led to the local server, so the previews can use an
  // ordinary site address.
  options.connect_to = {server->route("acme.atlassian.net")};
  auto opened =
      state::AppState::open(settings::Store(locations_, file::posix_file_system()), home_ / "data",
                            file::posix_file_system_beneath(home_ / "data"),
                            std::make_shared<clock::FixedClock>(
                                time::GoTime::parse_rfc3339("2024-05-01T10:00:00Z").value()),
                            std::make_shared<ids::SequentialIds>(),
                            std::make_shared<const atlassian::CurlClient>(options));
  ASSERT_TRUE(opened.has_value()) << opened.error();
  // Written after the state was opened and still seen by the previews, as the settings are read
  // when a command runs.
  write_settings(R"({"atlassianEmail": "me@example.com", "atlassianJiraToken": "jira-secret"})");

  // Declared after `opened`, the pools are destroyed before the state their commands work on.
  WorkerPool shared(WorkerPool::default_size());
  WorkerPool network(WorkerPool::network_size());
  const command_registry::CommandRunners runners{shared, network};
  const CommandContext context{.state = opened->get(), .app = nullptr, .page = nullptr};
  std::vector<std::future<testing::Answer>> previews;
  for (int i = 0; i < 16; ++i) {
    previews.push_back(start(runners, context, "fetch_link_preview",
                             {{"url", "https://acme.atlassian.net/browse/SLOW-1"}}));
  }
  // Each command is waited for before the next starts. Even rounds create S0, S2 and so on up to
  // S98, fifty different names, so no status is refused as a duplicate.
  for (int i = 0; i < 100; ++i) {
    const testing::Answer answer =
        i % 2 == 0
            ? start(runners, context, "create_status", {{"name", fmt::format("S{}", i)}}).get()
            : start(runners, context, "list_statuses", nlohmann::json::object()).get();
    ASSERT_TRUE(answer.resolved) << answer.text;
  }
  // A wait of zero seconds only asks whether the answer is there. The hundred commands must
  // therefore finish within the site's nine seconds, or this fails.
  for (std::future<testing::Answer>& preview : previews) {
    EXPECT_EQ(preview.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "a preview was answered before the other commands";
  }
  // The server goes before the answers are collected; otherwise `get` would sit out the site's
  // delay.
  server.reset();
  for (std::future<testing::Answer>& preview : previews) EXPECT_FALSE(preview.get().resolved);
}

}  // namespace
}  // namespace tessel
