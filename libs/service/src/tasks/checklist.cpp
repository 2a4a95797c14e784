/*
 * Edits checklists as values: each operation takes a checklist, changes it and returns it.
 * Operations on an existing item look it up by id first and answer not-found if it is absent, in
 * which case a caller that passed a copy still has its own list intact.
 */
#include "tessel/service/tasks/checklist.hpp"

#include <algorithm>
#include <utility>

#include "tessel/base/expected.hpp"

namespace tessel::service::tasks {
namespace {

// Returns the first match as an iterator into the caller's own checklist, so it takes a reference
// and the iterator is valid only until the list is changed.
std::expected<Checklist::iterator, store::StoreError> find_item(Checklist& checklist,
                                                                std::string_view item_id) {
  const auto found =
      std::find_if(checklist.begin(), checklist.end(),
                   [&](const domain::ChecklistItem& item) { return item.id == item_id; });
  if (found == checklist.end()) return std::unexpected(store::StoreError::not_found());
  return found;
}

}  // namespace

Checklist append_item(Checklist checklist, domain::ChecklistItem item) {
  checklist.push_back(std::move(item));
  return checklist;
}

std::expected<Checklist, store::StoreError> rename_item(Checklist checklist,
                                                        std::string_view item_id,
                                                        std::string_view text) {
  TESSEL_TRY(const auto item, find_item(checklist, item_id));
  item->text = std::string(text);
  return checklist;
}

std::expected<Checklist, store::StoreError> set_item_done(Checklist checklist,
                                                          std::string_view item_id, bool done) {
  TESSEL_TRY(const auto item, find_item(checklist, item_id));
  item->done = done;
  return checklist;
}

std::expected<Checklist, store::StoreError> delete_item(Checklist checklist,
                                                        std::string_view item_id) {
  TESSEL_TRY(const auto item, find_item(checklist, item_id));
  checklist.erase(item);
  return checklist;
}

std::expected<Checklist, store::StoreError> move_item(Checklist checklist, std::string_view item_id,
                                                      std::int64_t index) {
  TESSEL_TRY(const auto item, find_item(checklist, item_id));
  // The item is moved out before the erase, which destroys the element and invalidates the
  // iterator.
  domain::ChecklistItem moved = std::move(*item);
  checklist.erase(item);
  const auto remaining = static_cast<std::int64_t>(checklist.size());
  // The index counts positions after the removal: moving a to 2 in [a, b, c] leaves [b, c] and
  // gives [b, c, a]. An index of 9 is clamped to 2, and -1 to 0.
  const std::int64_t target = std::clamp<std::int64_t>(index, 0, remaining);
  checklist.insert(checklist.begin() + target, std::move(moved));
  return checklist;
}

}  // namespace tessel::service::tasks
