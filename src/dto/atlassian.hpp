// LinkPreviewDto, the preview of a Jira issue or a Confluence page that the page shows for a
// pasted link. It is only ever sent: "status" and "issueType" are left out when empty, so a page
// preview never carries them.
#pragma once

#include <string>

#include "tessel/gocompat/json/record_fields.hpp"

namespace tessel::dto::atlassian {

struct LinkPreviewDto {
  std::string type;  // "jira" or "confluence"
  std::string title;
  std::string subtitle;    // the issue's project key or the page's space name
  std::string status;      // the issue's status name
  std::string issue_type;  // the issue's type name
  std::string url;         // the link as the page sent it

  bool operator==(const LinkPreviewDto&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("type", &LinkPreviewDto::type), field("title", &LinkPreviewDto::title),
        field("subtitle", &LinkPreviewDto::subtitle),
        field("status", &LinkPreviewDto::status, kOmitWhenEmpty),
        field("issueType", &LinkPreviewDto::issue_type, kOmitWhenEmpty),
        field("url", &LinkPreviewDto::url));
  }
};

}  // namespace tessel::dto::atlassian
