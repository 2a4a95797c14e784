/*
 * Runs one table of web links and one of mail links through the check for links that open outside
 * the app. Each row gives a link and either no refusal or the exact text expected, and one
 * parameterised test body judges them all.
 */
#include "tessel/service/external_link.hpp"

#include <gtest/gtest.h>

namespace tessel::service::external_link {
namespace {

struct LinkCase {
  const char* link;
  const char* refusal;  // null when the link passes
};

// Makes a failing row show its link instead of the raw bytes of the struct.
void PrintTo(const LinkCase& link, std::ostream* out) { *out << link.link; }

class CheckExternalLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(CheckExternalLink, PassesOrNamesTheReason) {
  const LinkCase& c = GetParam();
  const auto checked = check_external_link(c.link);
  if (c.refusal == nullptr) {
    // The streamed text is evaluated only when the expectation fails, so error() is not called on
    // a result that passed.
    EXPECT_TRUE(checked) << checked.error().display();
  } else {
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().display(), c.refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Web, CheckExternalLink,
    ::testing::Values(
        LinkCase{"https://example.com/a?b=c#d", nullptr}, LinkCase{"HTTP://example.com", nullptr},
        LinkCase{"HtTpS://example.com:8080/", nullptr},
        LinkCase{"https:///path", R"(not a web link: "https:///path")"},
        LinkCase{"http:example.com", R"(not a web link: "http:example.com")"},
        LinkCase{"example.com", R"(only web and mail links open outside the app: "example.com")"},
        LinkCase{"ftp://example.com/f",
                 R"(only web and mail links open outside the app: "ftp://example.com/f")"},
        LinkCase{"file:///etc/passwd",
                 R"(only web and mail links open outside the app: "file:///etc/passwd")"},
        LinkCase{"", R"(only web and mail links open outside the app: "")"},
        LinkCase{"http://exa mple.com", R"(not a link: "http://exa mple.com")"},
        LinkCase{"1http://x", R"(not a link: "1http://x")"}));

// Scheme and field names match in any case, as "SUBJECT" and "Cc" show. A percent sign is refused
// even where it only spells a plain letter: "%41" is "A".
INSTANTIATE_TEST_SUITE_P(
    Mail, CheckExternalLink,
    ::testing::Values(
        LinkCase{"mailto:someone@example.com", nullptr},
        LinkCase{"MAILTO:someone@example.com", nullptr},
        LinkCase{"mailto:a@example.com?SUBJECT=Hello&Cc=b@example.com&bcc=c@example.com", nullptr},
        LinkCase{"mailto:a@example.com?to=b@example.com&body=hi&in-reply-to=x", nullptr},
        LinkCase{
            "mailto:a@example.com?attach=/etc/passwd",
            R"(a mail link may only fill in a draft, not "attach": "mailto:a@example.com?attach=/etc/passwd")"},
        LinkCase{
            "mailto:a@example.com?subject=x&=y",
            R"(a mail link may only fill in a draft, not "": "mailto:a@example.com?subject=x&=y")"},
        LinkCase{"mailto:a%40example.com", R"(not a plain mail link: "mailto:a%40example.com")"},
        LinkCase{"mailto:a@example.com?subject=%41",
                 R"(not a plain mail link: "mailto:a@example.com?subject=%41")"},
        LinkCase{"mailto:a@example.com#x", R"(not a plain mail link: "mailto:a@example.com#x")"},
        LinkCase{"mailto:a@example.com?subject==?utf-8?",
                 R"(not a plain mail link: "mailto:a@example.com?subject==?utf-8?")"},
        LinkCase{"mailto:a@example.com?subject=x;body=y",
                 R"(not a mail link: "mailto:a@example.com?subject=x;body=y")"}));

}  // namespace
}  // namespace tessel::service::external_link
