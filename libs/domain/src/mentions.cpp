/*
 * Gathers the ids of wiki pages and deadlines mentioned in content nodes, a topic's description or
 * a message body. Each mentions_of overload appends ids as it finds them and then passes the
 * result through settled, which sorts them and drops repeats. The lookups in Mentions are binary
 * searches, so they depend on that last step.
 */
#include "tessel/domain/mentions.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "tessel/domain/rich_text.hpp"

namespace tessel::domain {
namespace {

using rich_text::GoAny;

// Sorts `ids` and leaves each once.
void settle(std::vector<std::string>& ids) {
  std::ranges::sort(ids);
  const auto repeated = std::ranges::unique(ids);
  ids.erase(repeated.begin(), repeated.end());
}

// The list must be sorted by the same ordering; std::less<> compares strings with the view
// directly, without building a string.
bool holds(const std::vector<std::string>& sorted, std::string_view id) {
  return std::ranges::binary_search(sorted, id, std::less<>());
}

// Adds the pages that the document starting at `start` mentions by `mention_type`.
void add_pages(const GoAny* start, std::string_view children_key, std::string_view mention_type,
               Mentions& mentions) {
  for (const GoAny& object : rich_text::objects(start, children_key)) {
    const auto mention = rich_text::as_mention(object);
    if (mention && mention->type == mention_type) mentions.pages.emplace_back(mention->id);
  }
}

// Adds what the content nodes mention, walking them in the deadline search's order.
void add_nodes(const NodeList& nodes, Mentions& mentions) {
  // Entries still to visit, the next one last.
  std::vector<const std::optional<Node>*> pending;
  const auto push_level = [&](const NodeList& level) {
    // Pushed in reverse so that the first entry of the level is popped first. For entries a and b,
    // where a has a child c, the visits run a, c, b.
    for (auto entry = level.rbegin(); entry != level.rend(); ++entry) pending.push_back(&*entry);
  };
  push_level(nodes);
  while (!pending.empty()) {
    // This refers to the entry in the tree, not to the slot in pending, so the pop below leaves it
    // valid.
    const std::optional<Node>& entry = *pending.back();
    pending.pop_back();
    if (!entry) {
      // From here on deadlines are no longer collected, but pages still are: a mention of d1, a
      // null entry, then a mention of d2 records d1 alone.
      mentions.null_entry = true;
      continue;
    }
    if (entry->content) {
      if (const auto rich = entry->content->find("nodes"); rich != entry->content->end()) {
        for (const GoAny& object : rich_text::objects(&rich->second, rich_text::kNodeChildren)) {
          const auto mention = rich_text::as_mention(object);
          if (!mention) continue;
          if (mention->type == rich_text::kWikiMention) {
            mentions.pages.emplace_back(mention->id);
          } else if (mention->type == rich_text::kDeadlineMention && !mentions.null_entry) {
            mentions.deadlines.emplace_back(mention->id);
          }
        }
      }
    }
    push_level(entry->children);
  }
}

Mentions settled(Mentions mentions) {
  settle(mentions.pages);
  settle(mentions.deadlines);
  return mentions;
}

}  // namespace

bool Mentions::mentions_page(std::string_view page_id) const { return holds(pages, page_id); }

MentionSearch Mentions::deadline_search(std::string_view deadline_id) const {
  // A recorded deadline was met before any null entry, so a hit outranks the null-entry result.
  if (holds(deadlines, deadline_id)) return MentionSearch::kMentionFound;
  return null_entry ? MentionSearch::kNullEntry : MentionSearch::kNoMention;
}

Mentions mentions_of(const NodeList& nodes) {
  Mentions mentions;
  add_nodes(nodes, mentions);
  return settled(std::move(mentions));
}

Mentions mentions_of(const Topic& topic) {
  Mentions mentions;
  add_nodes(topic.nodes, mentions);
  if (const auto description = topic.description_nodes.bytes()) {
    // A description that does not parse adds no pages; those found in the nodes are kept.
    if (const auto document = rich_text::parse_document(*description)) {
      add_pages(&*document, rich_text::kNodeChildren, rich_text::kWikiMention, mentions);
    }
  }
  return settled(std::move(mentions));
}

Mentions mentions_of(const Message& message) {
  Mentions mentions;
  if (const auto document = rich_text::parse_document(message.body)) {
    // A body without the expected root member gives a null start, which the walk treats as having
    // no objects.
    add_pages(rich_text::editor_start(*document), rich_text::kEditorChildren,
              rich_text::kEditorWikiMention, mentions);
  }
  return settled(std::move(mentions));
}

}  // namespace tessel::domain
