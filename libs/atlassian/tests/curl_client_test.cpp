// The real client against a local HTTPS server that a throw-away certificate authority vouches
// for; the lookups reach it under the cloud host's name, so the names verified are the real ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "shared/local_tls_server.hpp"
#include "tessel/atlassian/http.hpp"
#include "tessel/atlassian/preview.hpp"

namespace tessel::atlassian {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kEmail = "me@example.com";
constexpr std::string_view kToken = "jira-secret";

class CurlClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("no_proxy", "*", 1);
    server_ = std::make_unique<testing::LocalTlsServer>();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override { ASSERT_TRUE(server_->running()); }

  static CurlOptions trusting_the_server() {
    CurlOptions options;
    options.ca_file = server_->ca_file();
    options.connect_to = {server_->route("acme.atlassian.net"),
                          server_->route("other.atlassian.net")};
    return options;
  }

  static std::expected<Preview, AtlassianError> preview(std::string_view issue,
                                                        const CurlOptions& options) {
    const std::string url = "https://acme.atlassian.net/browse/" + std::string(issue);
    return fetch_preview(url, kEmail, kToken, "", CurlClient(options));
  }

  static std::string failure_text(std::string_view issue, const CurlOptions& options) {
    const auto result = preview(issue, options);
    if (result.has_value()) return "<success>";
    return result.error().display();
  }

  static std::unique_ptr<testing::LocalTlsServer> server_;
};

std::unique_ptr<testing::LocalTlsServer> CurlClientTest::server_;

TEST_F(CurlClientTest, SendsBasicAuthorisationAndAcceptToTheVerifiedSite) {
  const auto echoed = preview("ECHO-1", trusting_the_server());
  ASSERT_TRUE(echoed.has_value()) << echoed.error().display();
  // The server hands the request's headers back in the reply's fields.
  EXPECT_EQ(echoed->title, "ECHO-1: Basic bWVAZXhhbXBsZS5jb206amlyYS1zZWNyZXQ=");
  EXPECT_EQ(echoed->status, "application/json");
  EXPECT_EQ(echoed->issue_type, "/rest/api/3/issue/ECHO-1?fields=summary,status,issuetype,project");
  EXPECT_EQ(echoed->subtitle, "") << "no User-Agent is sent";
}

TEST_F(CurlClientTest, RedirectIsNotFollowed) {
  EXPECT_EQ(failure_text("MOVED-1", trusting_the_server()), "Atlassian API returned status 302");
}

TEST_F(CurlClientTest, ServerThatNeverAnswersRunsIntoTheTimeLimit) {
  CurlOptions options = trusting_the_server();
  options.total_timeout = 300ms;
  EXPECT_TRUE(failure_text("SILENT-1", options).starts_with("Operation timed out after"))
      << failure_text("SILENT-1", options);
}

TEST_F(CurlClientTest, CertificateOfAnUnknownAuthorityOrAnotherHostIsRefused) {
  CurlOptions untrusting = trusting_the_server();
  untrusting.ca_file.clear();
  EXPECT_EQ(failure_text("ECHO-1", untrusting),
            "SSL certificate problem: unable to get local issuer certificate");

  const auto other = fetch_preview("https://other.atlassian.net/browse/ECHO-1", kEmail, kToken, "",
                                   CurlClient(trusting_the_server()));
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().display(),
            "SSL: no alternative certificate subject name matches target host name "
            "'other.atlassian.net'");
}

TEST_F(CurlClientTest, BodyBeyondTheBoundEndsTheExchange) {
  CurlOptions options = trusting_the_server();
  options.max_body_bytes = 4096;
  const CurlClient client(options);
  for (const char* issue : {"LONG-1", "LONG-2"}) {
    const auto body =
        authed_get(client, "https://acme.atlassian.net/rest/api/3/issue/" + std::string(issue),
                   kEmail, kToken);
    ASSERT_TRUE(body.has_value()) << issue << ": " << body.error().display();
    EXPECT_EQ(body->size(), 4096u);
  }
  options.max_body_bytes = 4095;
  for (const char* issue : {"LONG-1", "LONG-2"}) {
    EXPECT_EQ(failure_text(issue, options), "Maximum file size exceeded") << issue;
  }
}

TEST_F(CurlClientTest, SecretsStayOutOfErrorsAndStandardError) {
  CurlOptions options = trusting_the_server();
  options.total_timeout = 300ms;
  CurlOptions untrusting = options;
  untrusting.ca_file.clear();
  ::testing::internal::CaptureStderr();
  const std::string texts[] = {failure_text("ECHO-1", untrusting), failure_text("MOVED-1", options),
                               failure_text("SILENT-1", options), failure_text("NONE-1", options)};
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "");
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find(kToken), std::string::npos) << text;
    EXPECT_EQ(text.find("bWVAZXhhbXBsZS5jb206"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tessel::atlassian
