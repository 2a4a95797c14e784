/*
 * Passes the reminder commands on to the reminder repository and hands its failures back as
 * service errors. Only creation does work of its own, assembling the record from the target,
 * message and time; the other changes name a reminder by id and leave the reading and writing to
 * the repository.
 */
#include "tessel/service/reminders.hpp"

#include <utility>

#include "tessel/base/expected.hpp"

namespace tessel::service {

std::expected<std::vector<domain::Reminder>, ServiceError> ReminderService::list_all() const {
  TESSEL_TRY(std::vector<domain::Reminder> reminders,
             services_.repositories().reminders().list_all());
  return reminders;
}

std::expected<domain::Reminder, ServiceError> ReminderService::get_by_id(
    std::string_view id) const {
  TESSEL_TRY(domain::Reminder reminder, services_.repositories().reminders().get_by_id(id));
  return reminder;
}

std::expected<domain::Reminder, ServiceError> ReminderService::create(
    ReminderTarget target, std::string_view message, const GoTime& trigger_at) const {
  domain::Reminder reminder;
  // The target arrives by value, so its fields can be moved into the record.
  reminder.id = services_.ids().new_id();
  reminder.project_id = std::move(target.project_id);
  reminder.node_id = std::move(target.node_id);
  reminder.context_id = std::move(target.context_id);
  // Without a context type the record keeps its default. A given word is wrapped in a Closed
  // value, the form in which the record holds it.
  if (target.context_type) {
    reminder.context_type = domain::Closed<domain::ContextType>(std::move(*target.context_type));
  }
  reminder.message = std::string(message);
  reminder.trigger_at = trigger_at;
  TESSEL_TRY(domain::Reminder stored,
             services_.repositories().reminders().create(std::move(reminder)));
  return stored;
}

std::expected<void, ServiceError> ReminderService::update(std::string_view id,
                                                          std::string_view message,
                                                          const GoTime& trigger_at) const {
  // Only the message and the time are handed over; the project, node and context chosen at
  // creation are not part of this call.
  TESSEL_TRY_VOID(services_.repositories().reminders().update(id, message, trigger_at));
  return {};
}

std::expected<void, ServiceError> ReminderService::dismiss(std::string_view id) const {
  TESSEL_TRY_VOID(services_.repositories().reminders().dismiss(id));
  return {};
}

std::expected<void, ServiceError> ReminderService::undismiss(std::string_view id) const {
  TESSEL_TRY_VOID(services_.repositories().reminders().undismiss(id));
  return {};
}

std::expected<void, ServiceError> ReminderService::delete_(std::string_view id) const {
  TESSEL_TRY_VOID(services_.repositories().reminders().delete_(id));
  return {};
}

}  // namespace tessel::service
