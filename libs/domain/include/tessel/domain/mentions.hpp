// Mentions: what the rich text of one record mentions, worked out once from the record, so that a
// search for the records that mention a wiki page or a deadline looks the target up instead of
// walking every record's content. A record mentions a page through a wiki mention in its content
// nodes, in a topic's description (node form) or in a message's body (editor form); it mentions a
// deadline through a deadline mention in its content nodes.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/node.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"

namespace tessel::domain {

// What a depth-first walk of a record's content nodes meets first for one deadline: a node's own
// rich text, then its child nodes, then its next sibling, stopping at a mention or a null entry.
enum class MentionSearch { kNoMention, kMentionFound, kNullEntry };

struct Mentions {
  // The wiki pages mentioned anywhere, sorted, each once; null entries are passed over.
  std::vector<std::string> pages;
  // The deadlines the walk meets before the first null entry of the content nodes, sorted, each
  // once.
  std::vector<std::string> deadlines;
  // Whether the content nodes hold a null entry at any depth.
  bool null_entry = false;

  [[nodiscard]] bool mentions_page(std::string_view page_id) const;
  [[nodiscard]] MentionSearch deadline_search(std::string_view deadline_id) const;

  bool operator==(const Mentions&) const = default;
};

// What the content nodes mention.
[[nodiscard]] Mentions mentions_of(const NodeList& nodes);
// What a topic's content nodes and rich-text description mention.
[[nodiscard]] Mentions mentions_of(const Topic& topic);
// What a message's editor-form body mentions; a body that is not JSON mentions nothing.
[[nodiscard]] Mentions mentions_of(const Message& message);
// What the content nodes of a record of any other kind with content mention.
template <typename Record>
requires requires(const Record& record) {
  { record.nodes } -> std::convertible_to<const NodeList&>;
}
[[nodiscard]] Mentions mentions_of(const Record& record) { return mentions_of(record.nodes); }

}  // namespace tessel::domain
