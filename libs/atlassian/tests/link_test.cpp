#include "tessel/atlassian/link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessel::atlassian {
namespace {

TEST(DetectTest, RecognisesIssueAndPageLinks) {
  struct Case {
    std::string_view text;
    Link link;
    std::string_view address;
  };
  const Case cases[] = {
      {"https://acme.atlassian.net/browse/ABC-123",
       {"acme", "ABC-123", LinkKind::kJira},
       "https://acme.atlassian.net/rest/api/3/issue/"
       "ABC-123?fields=summary,status,issuetype,project"},
      // Whatever follows the key is ignored; the key is the longest run that fits.
      {"https://acme.atlassian.net/browse/ABC-123?focusedCommentId=9#c",
       {"acme", "ABC-123", LinkKind::kJira},
       "https://acme.atlassian.net/rest/api/3/issue/"
       "ABC-123?fields=summary,status,issuetype,project"},
      {"https://acme.atlassian.net/browse/ABC-12x",
       {"acme", "ABC-12", LinkKind::kJira},
       "https://acme.atlassian.net/rest/api/3/issue/"
       "ABC-12?fields=summary,status,issuetype,project"},
      {"https://Team-2.atlassian.net/browse/A1B2-7",
       {"Team-2", "A1B2-7", LinkKind::kJira},
       "https://Team-2.atlassian.net/rest/api/3/issue/"
       "A1B2-7?fields=summary,status,issuetype,project"},
      // A link over http is still looked up over https.
      {"http://acme.atlassian.net/browse/OPS-1",
       {"acme", "OPS-1", LinkKind::kJira},
       "https://acme.atlassian.net/rest/api/3/issue/OPS-1?fields=summary,status,issuetype,project"},
      {"https://acme.atlassian.net/wiki/spaces/ENG/pages/123456/Release+Notes",
       {"acme", "123456", LinkKind::kConfluence},
       "https://acme.atlassian.net/wiki/rest/api/content/123456?expand=space"},
      {"http://acme.atlassian.net/wiki/spaces/~5b1f/pages/7",
       {"acme", "7", LinkKind::kConfluence},
       "https://acme.atlassian.net/wiki/rest/api/content/7?expand=space"},
      // The space key may hold any character but "/".
      {"https://acme.atlassian.net/wiki/spaces/\xC3\x9C"
       "ber \xE7\xA9\xBA\xE9\x97\xB4/pages/42",
       {"acme", "42", LinkKind::kConfluence},
       "https://acme.atlassian.net/wiki/rest/api/content/42?expand=space"},
  };
  for (const Case& c : cases) {
    const std::optional<Link> link = detect(c.text);
    ASSERT_TRUE(link.has_value()) << c.text;
    EXPECT_EQ(*link, c.link) << c.text;
    EXPECT_EQ(endpoint(*link), c.address);
  }
}

TEST(DetectTest, RefusesEverythingElse) {
  const std::string_view texts[] = {
      "",
      " https://acme.atlassian.net/browse/ABC-1",
      "\thttps://acme.atlassian.net/browse/ABC-1",
      "see https://acme.atlassian.net/browse/ABC-1",
      "https://acme.atlassian.net/browse/abc-1",
      "https://acme.atlassian.net/browse/1ABC-1",
      "https://acme.atlassian.net/browse/ABC-",
      "https://acme.atlassian.net/browse/ABC1",
      "HTTPS://acme.atlassian.net/browse/ABC-1",
      "https://acme.Atlassian.net/browse/ABC-1",
      "https://acme.atlassianXnet/browse/ABC-1",
      "https://ac.me.atlassian.net/browse/ABC-1",
      "https://.atlassian.net/browse/ABC-1",
      "https://acme.atlassian.net:443/browse/ABC-1",
      "https://me@acme.atlassian.net/browse/ABC-1",
      "https://acme.atlassian.net.evil.test/browse/ABC-1",
      "ftp://acme.atlassian.net/browse/ABC-1",
      "https://acme.atlassian.net/wiki/spaces//pages/1",
      "https://acme.atlassian.net/wiki/spaces/A/B/pages/1",
      "https://acme.atlassian.net/wiki/spaces/ENG/pages/draft",
      "https://acme.atlassian.net/wiki/rest/api/content/1",
  };
  for (const std::string_view text : texts) {
    EXPECT_EQ(detect(text), std::nullopt) << text;
  }
}

TEST(DetectTest, MegabyteOfPastedTextIsMatchedWhole) {
  const std::string filler(1 << 20, 'x');
  EXPECT_EQ(detect("https://acme.atlassian.net/wiki/spaces/" + filler), std::nullopt);
  EXPECT_EQ(detect("https://acme.atlassian.net/wiki/spaces/" + filler + "/pages/5"),
            (Link{"acme", "5", LinkKind::kConfluence}));
  EXPECT_EQ(detect("https://acme.atlassian.net/browse/ABC-1 " + filler),
            (Link{"acme", "ABC-1", LinkKind::kJira}));
  const std::string digits(1 << 20, '7');
  const std::optional<Link> long_key = detect("https://acme.atlassian.net/browse/ABC-" + digits);
  ASSERT_TRUE(long_key.has_value());
  EXPECT_EQ(long_key->id_or_key.size(), 4 + digits.size());
}

}  // namespace
}  // namespace tessel::atlassian
