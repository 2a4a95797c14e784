#include "tessel/atlassian/error.hpp"

#include <gtest/gtest.h>

namespace tessel::atlassian {
namespace {

using gocompat::json::Error;

TEST(AtlassianErrorTest, DisplaysTheTextOfEachVariant) {
  struct Case {
    AtlassianError error;
    std::string_view text;
  };
  const Case cases[] = {
      {AtlassianError::not_a_link(), "not a recognized Confluence or Jira link"},
      {AtlassianError::missing_credentials(LinkKind::kJira),
       "Jira credentials not configured \xE2\x80\x94 add your email and Jira API token in "
       "Settings"},
      {AtlassianError::missing_credentials(LinkKind::kConfluence),
       "Confluence credentials not configured \xE2\x80\x94 add your email and Confluence API "
       "token in Settings"},
      {AtlassianError::unauthorized(),
       "authentication failed \xE2\x80\x94 check your Atlassian email and API token in Settings"},
      {AtlassianError::not_found(),
       "not found \xE2\x80\x94 check the link and your account's access"},
      {AtlassianError::status(302), "Atlassian API returned status 302"},
      {AtlassianError::status(65535), "Atlassian API returned status 65535"},
      {AtlassianError::http("Could not resolve host: acme.atlassian.net"),
       "Could not resolve host: acme.atlassian.net"},
      {AtlassianError::parse(LinkKind::kJira, Error::type("struct", "array")),
       "parse Jira response: cannot read array into struct"},
      {AtlassianError::parse(LinkKind::kConfluence, Error::syntax(0, "expected a value")),
       "parse Confluence response: invalid JSON at byte 0: expected a value"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display(), c.text);
  }
}

}  // namespace
}  // namespace tessel::atlassian
