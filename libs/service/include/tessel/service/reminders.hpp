// ReminderService, messages that fall due at a time, with or without a project, and possibly tied
// to a content node or a record.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/reminder.hpp"
#include "tessel/service/error.hpp"
#include "tessel/service/services.hpp"
#include "tessel/time/time.hpp"

namespace tessel::service {

using time::GoTime;

// What a new reminder refers to; absent ids stay absent, and the context type's word is stored as
// given.
struct ReminderTarget {
  std::optional<std::string> project_id;
  std::optional<std::string> node_id;
  std::optional<std::string> context_id;
  std::optional<std::string> context_type;
};

class ReminderService {
 public:
  explicit ReminderService(const Services& services) : services_(services) {}

  // Returns every readable reminder, earliest trigger first.
  [[nodiscard]] std::expected<std::vector<domain::Reminder>, ServiceError> list_all() const;
  [[nodiscard]] std::expected<domain::Reminder, ServiceError> get_by_id(std::string_view id) const;
  // Creates a reminder with a new id, the message as given (untrimmed, possibly empty), not
  // dismissed.
  [[nodiscard]] std::expected<domain::Reminder, ServiceError> create(
      ReminderTarget target, std::string_view message, const GoTime& trigger_at) const;
  [[nodiscard]] std::expected<void, ServiceError> update(std::string_view id,
                                                         std::string_view message,
                                                         const GoTime& trigger_at) const;
  [[nodiscard]] std::expected<void, ServiceError> dismiss(std::string_view id) const;
  [[nodiscard]] std::expected<void, ServiceError> undismiss(std::string_view id) const;
  [[nodiscard]] std::expected<void, ServiceError> delete_(std::string_view id) const;

 private:
  const Services& services_;
};

}  // namespace tessel::service
