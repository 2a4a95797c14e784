// The ids of an item and of all its descendants, for any list of items that name their parent by
// id (content nodes by "parentId", wiki pages by "parentPageId"): what a delete must remove.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::service {

// One item of a list that forms a tree: its id and the id of its parent, if any. Both borrow the
// caller's texts.
struct SubtreeItem {
  std::string_view id;
  std::optional<std::string_view> parent_id;
};

// Returns the items of `records`, each seen as its "id" and the parent id held in the member
// `parent` (an optional text); the items borrow the records' texts.
template <typename Record>
[[nodiscard]] std::vector<SubtreeItem> subtree_items(std::span<const Record> records,
                                                     std::optional<std::string> Record::*parent) {
  std::vector<SubtreeItem> items;
  items.reserve(records.size());
  for (const Record& record : records) {
    const std::optional<std::string>& parent_id = record.*parent;
    items.push_back(
        {record.id, parent_id ? std::optional<std::string_view>(*parent_id) : std::nullopt});
  }
  return items;
}

// Returns `root_id` followed by the ids of its descendants among `items`, each once, in the order
// they are found: one pass over the items after another until a pass finds nothing new, so a
// descendant listed before its parent is found too. Items whose parent chain never reaches
// `root_id` (rings included) are left out.
[[nodiscard]] std::vector<std::string> subtree(std::string_view root_id,
                                               std::span<const SubtreeItem> items);

}  // namespace tessel::service
