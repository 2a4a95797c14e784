#include "tessel/atlassian/replies.hpp"

#include <gtest/gtest.h>

#include "tessel/gocompat/json/from_slice.hpp"

namespace tessel::atlassian {
namespace {

using gocompat::json::from_slice;

TEST(RepliesTest, ReadsTheUsedMembersAndIgnoresTheRest) {
  const auto jira = from_slice<JiraResponse>(R"({
    "expand": "renderedFields", "id": "10001", "self": "https://acme.atlassian.net/rest/api/3/issue/10001",
    "key": "WEB-7",
    "fields": {"summary": "Login \u2014 fails", "status": {"self": "x", "name": "In Progress", "id": "3"},
               "issuetype": {"name": "Bug", "subtask": false}, "project": {"key": "WEB", "name": "Web"},
               "labels": ["a"]}
  })");
  ASSERT_TRUE(jira.has_value()) << jira.error().display();
  EXPECT_EQ(*jira, (JiraResponse{"WEB-7",
                                 {"Login \xE2\x80\x94 fails", {"In Progress"}, {"Bug"}, {"WEB"}}}));

  const auto page = from_slice<ConfluenceResponse>(
      R"({"id": "1", "title": "Runbook", "space": {"key": "OPS", "name": "Operations"}, "_links": {}})");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, (ConfluenceResponse{"Runbook", {"Operations"}}));
}

TEST(RepliesTest, MembersMatchByTheCaseFoldAndMissingOrNullReadEmpty) {
  const auto folded = from_slice<JiraResponse>(
      R"({"Key": "A-1", "FIELDS": {"SUMMARY": "s", "IssueType": {"NAME": "Task"}, "Status": null}})");
  ASSERT_TRUE(folded.has_value());
  EXPECT_EQ(*folded, (JiraResponse{"A-1", {"s", {}, {"Task"}, {}}}));

  EXPECT_EQ(from_slice<JiraResponse>(R"({"key": "A-2"})"), (JiraResponse{"A-2", {}}));
  EXPECT_EQ(from_slice<JiraResponse>("null"), JiraResponse{});
  EXPECT_EQ(from_slice<ConfluenceResponse>("{}"), ConfluenceResponse{});
}

TEST(RepliesTest, RepeatedMembersTakeTheLastNonNullValueAndNestedOnesCombine) {
  const auto repeated = from_slice<JiraResponse>(
      R"({"key": "A-1", "key": null,
          "fields": {"summary": "first", "status": {"name": "Open"}},
          "fields": {"summary": "second", "project": {"key": "P"}}})");
  ASSERT_TRUE(repeated.has_value());
  EXPECT_EQ(*repeated, (JiraResponse{"A-1", {"second", {"Open"}, {}, {"P"}}}));
}

TEST(RepliesTest, MembersOfTheWrongKindFailWithTheCodecText) {
  struct Case {
    std::string_view body;
    std::string_view text;
  };
  const Case cases[] = {
      {R"([])", "cannot read array into struct"},
      {R"({"fields": {"status": "Open"}})", "cannot read string into struct"},
      {R"({"fields": {"summary": 5}})", "cannot read number into string"},
      {"", "invalid JSON at byte 0: expected a value"},
      {"<html><body>Log in</body></html>", "invalid JSON at byte 0: expected a value"},
      {R"({"key": "A-1"} x)", "invalid JSON at byte 15: text after the top-level value"},
  };
  for (const Case& c : cases) {
    const auto read = from_slice<JiraResponse>(c.body);
    ASSERT_FALSE(read.has_value()) << c.body;
    EXPECT_EQ(read.error().display(), c.text) << c.body;
  }
}

}  // namespace
}  // namespace tessel::atlassian
