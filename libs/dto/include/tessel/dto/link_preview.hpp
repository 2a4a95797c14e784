// The preview of a Jira issue or a Confluence page, as the link-preview command answers it.
#pragma once

#include "tessel/atlassian/link.hpp"
#include "tessel/atlassian/preview.hpp"
#include "tessel/dto/page_values.hpp"

namespace tessel::dto::atlassian {

// The kind of item previewed, written as "jira" or "confluence".
struct PreviewType {
  ::tessel::atlassian::LinkKind kind = ::tessel::atlassian::LinkKind::kJira;
};

WriteResult write_value(Compact& compact, PreviewType type);

struct LinkPreviewDto {
  PreviewType type;
  Text title;
  Text subtitle;    // the issue's project key or the page's space name
  Text status;      // the issue's status name; left out when empty
  Text issue_type;  // the issue's type name; left out when empty
  Text url;         // the link as it was sent

  static LinkPreviewDto from(::tessel::atlassian::Preview preview);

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

// The codec writes these through the writers declared above.
template <>
struct tessel::gocompat::json::ValueWriter<tessel::dto::atlassian::PreviewType> {
  [[nodiscard]] static WriteResult write(Compact& compact,
                                         const tessel::dto::atlassian::PreviewType& value) {
    return tessel::dto::atlassian::write_value(compact, value);
  }
};
