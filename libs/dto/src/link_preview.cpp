/*
 * Converts a link preview into its transfer record by moving the texts over, and writes the
 * preview's kind as a JSON string.
 */
#include "tessel/dto/link_preview.hpp"

#include <utility>

namespace tessel::dto::atlassian {

WriteResult write_value(Compact& compact, PreviewType type) {
  // A kind other than kJira is written as "confluence".
  append_page_string(compact.output(),
                     type.kind == ::tessel::atlassian::LinkKind::kJira ? "jira" : "confluence");
  return {};
}

LinkPreviewDto LinkPreviewDto::from(::tessel::atlassian::Preview preview) {
  return {{preview.kind},
          std::move(preview.title),
          std::move(preview.subtitle),
          std::move(preview.status),
          std::move(preview.issue_type),
          std::move(preview.url)};
}

}  // namespace tessel::dto::atlassian
