#include "tessel/atlassian/preview.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tessel/atlassian/testing/scripted_client.hpp"

namespace tessel::atlassian {
namespace {

using testing::ScriptedClient;

constexpr std::string_view kIssue = "https://acme.atlassian.net/browse/WEB-7?filter=1#top";
constexpr std::string_view kPage = "http://acme.atlassian.net/wiki/spaces/OPS/pages/99/Runbook";

TEST(FetchPreviewTest, BuildsAnIssuePreviewFromTheLookup) {
  const ScriptedClient client(200, R"({"key": "WEB-7", "fields": {"summary": "Login fails",
      "status": {"name": "In Progress"}, "issuetype": {"name": "Bug"}, "project": {"key": "WEB"}}})");
  const auto preview = fetch_preview(kIssue, "me@example.com", "jira-secret", "", client);
  ASSERT_TRUE(preview.has_value()) << preview.error().display();
  EXPECT_EQ(*preview, (Preview{LinkKind::kJira, "WEB-7: Login fails", "WEB", "In Progress", "Bug",
                               std::string(kIssue)}));

  const std::vector<HttpRequest> requests = client.requests();
  ASSERT_EQ(requests.size(), 1u);
  const HttpRequest& request = requests[0];
  EXPECT_EQ(
      request.url,
      "https://acme.atlassian.net/rest/api/3/issue/WEB-7?fields=summary,status,issuetype,project");
  EXPECT_EQ(request.user, "me@example.com");
  EXPECT_EQ(request.password, "jira-secret");
  EXPECT_EQ(request.accept, "application/json");
}

TEST(FetchPreviewTest, BuildsAPagePreviewWithTheConfluenceToken) {
  const ScriptedClient client(
      200, R"({"title": "Runbook", "space": {"key": "OPS", "name": "Operations"}})");
  const auto preview = fetch_preview(kPage, "me@example.com", "", "wiki-secret", client);
  ASSERT_TRUE(preview.has_value()) << preview.error().display();
  EXPECT_EQ(*preview,
            (Preview{LinkKind::kConfluence, "Runbook", "Operations", "", "", std::string(kPage)}));
  ASSERT_EQ(client.requests().size(), 1u);
  EXPECT_EQ(client.requests()[0].url,
            "https://acme.atlassian.net/wiki/rest/api/content/99?expand=space");
  EXPECT_EQ(client.requests()[0].password, "wiki-secret");
}

TEST(FetchPreviewTest, IssueWithoutFieldsHasOnlyItsKeyInTheTitle) {
  const auto preview =
      fetch_preview(kIssue, "me@example.com", "t", "", ScriptedClient(200, R"({"key": "WEB-7"})"));
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(*preview, (Preview{LinkKind::kJira, "WEB-7: ", "", "", "", std::string(kIssue)}));
}

TEST(FetchPreviewTest, LinkIsCheckedBeforeCredentialsAndNeitherSendsARequest) {
  struct Case {
    std::string_view url;
    std::string_view email;
    std::string_view jira_token;
    std::string_view confluence_token;
    std::string_view text;
  };
  const Case cases[] = {
      {" https://acme.atlassian.net/browse/WEB-7", "", "", "",
       "not a recognized Confluence or Jira link"},
      {"https://acme.atlassian.net/browse/web-7", "me@example.com", "t", "t",
       "not a recognized Confluence or Jira link"},
      {kIssue, "", "t", "t",
       "Jira credentials not configured \xE2\x80\x94 add your email and Jira API token in "
       "Settings"},
      {kIssue, "me@example.com", "", "t",
       "Jira credentials not configured \xE2\x80\x94 add your email and Jira API token in "
       "Settings"},
      {kPage, "me@example.com", "t", "",
       "Confluence credentials not configured \xE2\x80\x94 add your email and Confluence API token "
       "in Settings"},
  };
  for (const Case& c : cases) {
    const ScriptedClient client(200, "{}");
    const auto preview = fetch_preview(c.url, c.email, c.jira_token, c.confluence_token, client);
    ASSERT_FALSE(preview.has_value()) << c.url;
    EXPECT_EQ(preview.error().display(), c.text);
    EXPECT_TRUE(client.requests().empty());
  }
}

TEST(FetchPreviewTest, BlankCredentialsCountAsPresentAndAreSentUnchanged) {
  const ScriptedClient client(200, "{}");
  ASSERT_TRUE(fetch_preview(kIssue, " ", "  ", "", client).has_value());
  ASSERT_EQ(client.requests().size(), 1u);
  EXPECT_EQ(client.requests()[0].user, " ");
  EXPECT_EQ(client.requests()[0].password, "  ");
}

TEST(FetchPreviewTest, StatusAndBodyDecideTheOutcome) {
  struct Case {
    std::uint16_t status;
    std::string_view body;
    std::string_view url;
    std::string_view text;
  };
  const Case cases[] = {
      {401, R"({"key": "WEB-7"})", kIssue,
       "authentication failed \xE2\x80\x94 check your Atlassian email and API token in Settings"},
      {403, "", kPage,
       "authentication failed \xE2\x80\x94 check your Atlassian email and API token in Settings"},
      {404, "{}", kIssue, "not found \xE2\x80\x94 check the link and your account's access"},
      {302, "", kIssue, "Atlassian API returned status 302"},
      {300, "{}", kIssue, "Atlassian API returned status 300"},
      {500, "oops", kPage, "Atlassian API returned status 500"},
      {204, "", kIssue, "parse Jira response: invalid JSON at byte 0: expected a value"},
      {200, "<!DOCTYPE html><html>Log in</html>", kPage,
       "parse Confluence response: invalid JSON at byte 0: expected a value"},
      {200, "[]", kIssue, "parse Jira response: cannot read array into struct"},
  };
  for (const Case& c : cases) {
    const auto preview = fetch_preview(c.url, "me@example.com", "jira-secret", "wiki-secret",
                                       ScriptedClient(c.status, std::string(c.body)));
    ASSERT_FALSE(preview.has_value()) << c.status;
    EXPECT_EQ(preview.error().display(), c.text) << c.status;
  }
}

TEST(FetchPreviewTest, TransportFailureShowsTheClientTextAlone) {
  const ScriptedClient client(
      std::unexpected(std::string("Could not resolve host: acme.atlassian.net")));
  const auto preview = fetch_preview(kIssue, "me@example.com", "jira-secret", "", client);
  ASSERT_FALSE(preview.has_value());
  EXPECT_EQ(preview.error(), AtlassianError::http("Could not resolve host: acme.atlassian.net"));
}

}  // namespace
}  // namespace tessel::atlassian
