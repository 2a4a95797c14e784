// The edits of a task's checklist. Each takes the stored checklist and returns the new one, or
// "not found" when no item has the id; an item is found by exact id, and an edit acts on the
// first item with that id. TaskService hands them to the task store, which runs one inside its
// write lock between reading and writing the task.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessel/domain/task.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/tasks.hpp"

namespace tessel::service::tasks {

using store::Checklist;

// Returns `checklist` with `item` appended.
[[nodiscard]] Checklist append_item(Checklist checklist, domain::ChecklistItem item);

// Returns `checklist` with the text of the item `item_id` replaced by `text`.
[[nodiscard]] std::expected<Checklist, store::StoreError> rename_item(Checklist checklist,
                                                                      std::string_view item_id,
                                                                      std::string_view text);

// Returns `checklist` with the item `item_id` ticked or unticked.
[[nodiscard]] std::expected<Checklist, store::StoreError> set_item_done(Checklist checklist,
                                                                        std::string_view item_id,
                                                                        bool done);

// Returns `checklist` without the item `item_id`.
[[nodiscard]] std::expected<Checklist, store::StoreError> delete_item(Checklist checklist,
                                                                      std::string_view item_id);

// Returns `checklist` with the item `item_id` moved to `index` of the final list, clamped to the
// list: a negative index puts it first, one past the others puts it last.
[[nodiscard]] std::expected<Checklist, store::StoreError> move_item(Checklist checklist,
                                                                    std::string_view item_id,
                                                                    std::int64_t index);

}  // namespace tessel::service::tasks
