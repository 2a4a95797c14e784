// A message due at a time, stored in the global reminder folder; it may name the project, the
// content node or the record it is about.
#pragma once

#include <optional>
#include <string>

#include "tessel/domain/closed.hpp"
#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/time/time.hpp"

namespace tessel::domain {

struct Reminder {
  std::string id;
  std::optional<std::string> project_id;
  std::optional<std::string> node_id;
  std::optional<std::string> context_id;
  std::optional<Closed<ContextType>> context_type;
  std::string message;
  time::GoTime trigger_at;  // when it falls due
  bool dismissed = false;
  time::GoTime created_at;

  bool operator==(const Reminder&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Reminder::id), field("projectId", &Reminder::project_id, kOmitWhenAbsent),
        field("nodeId", &Reminder::node_id, kOmitWhenAbsent),
        field("contextId", &Reminder::context_id, kOmitWhenAbsent),
        field("contextType", &Reminder::context_type, kOmitWhenAbsent),
        field("message", &Reminder::message), field("triggerAt", &Reminder::trigger_at),
        field("dismissed", &Reminder::dismissed), field("createdAt", &Reminder::created_at));
  }
};

}  // namespace tessel::domain
