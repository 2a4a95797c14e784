/*
 * Edits a task's checklist through update_checklist, which is given the task id and a callback
 * that turns the current checklist into the new one. Text goes through required_name before the
 * repository is touched, so a refused text changes nothing. Finding and placing items is left to
 * the functions in tasks, whose result the callback passes back.
 */
#include <string>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/service/names.hpp"
#include "tessel/service/tasks/checklist.hpp"
#include "tessel/service/tasks/task_service.hpp"

namespace tessel::service {
namespace {

constexpr std::string_view kEmptyItem = "a checklist item needs some text";

}  // namespace

std::expected<domain::ChecklistItem, ServiceError> TaskService::add_checklist_item(
    std::string_view task_id, std::string_view text) const {
  TESSEL_TRY(std::string trimmed, required_name(text, kEmptyItem));
  // The id is made outside the callback so that the item stored and the item returned carry the
  // same one. A new item starts as not done.
  domain::ChecklistItem item{services_.ids().new_id(), std::move(trimmed), false};
  TESSEL_TRY_VOID(services_.repositories().tasks().update_checklist(
      task_id,
      [item](tasks::Checklist checklist) -> std::expected<tasks::Checklist, store::StoreError> {
        // item is copied here, not moved, because the return value still needs it.
        return tasks::append_item(std::move(checklist), item);
      }));
  return item;
}

std::expected<void, ServiceError> TaskService::rename_checklist_item(std::string_view task_id,
                                                                     std::string_view item_id,
                                                                     std::string_view text) const {
  TESSEL_TRY(std::string trimmed, required_name(text, kEmptyItem));
  TESSEL_TRY_VOID(services_.repositories().tasks().update_checklist(
      task_id,
      [item = std::string(item_id), trimmed = std::move(trimmed)](tasks::Checklist checklist) {
        return tasks::rename_item(std::move(checklist), item, trimmed);
      }));
  return {};
}

std::expected<void, ServiceError> TaskService::set_checklist_item_done(std::string_view task_id,
                                                                       std::string_view item_id,
                                                                       bool done) const {
  // done is the wanted value and not a toggle, so repeating the call asks for the same state.
  TESSEL_TRY_VOID(services_.repositories().tasks().update_checklist(
      task_id, [item = std::string(item_id), done](tasks::Checklist checklist) {
        return tasks::set_item_done(std::move(checklist), item, done);
      }));
  return {};
}

std::expected<void, ServiceError> TaskService::delete_checklist_item(
    std::string_view task_id, std::string_view item_id) const {
  TESSEL_TRY_VOID(services_.repositories().tasks().update_checklist(
      task_id, [item = std::string(item_id)](tasks::Checklist checklist) {
        return tasks::delete_item(std::move(checklist), item);
      }));
  return {};
}

std::expected<void, ServiceError> TaskService::move_checklist_item(std::string_view task_id,
                                                                   std::string_view item_id,
                                                                   std::int64_t index) const {
  TESSEL_TRY_VOID(services_.repositories().tasks().update_checklist(
      task_id, [item = std::string(item_id), index](tasks::Checklist checklist) {
        // index goes to move_item as given, so that function settles what an out-of-range value
        // does.
        return tasks::move_item(std::move(checklist), item, index);
      }));
  return {};
}

}  // namespace tessel::service
