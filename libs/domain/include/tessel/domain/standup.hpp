// The notes of one project for one calendar day. The day is kept as stored; it is checked only
// when a standup is created.
#pragma once

#include <string>

#include "tessel/domain/day.hpp"
#include "tessel/domain/node.hpp"

namespace tessel::domain {

struct Standup {
  std::string id;
  std::string project_id;
  Day day;
  NodeList nodes;
  GoTime created_at;
  GoTime updated_at;

  bool operator==(const Standup&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Standup::id), field("projectId", &Standup::project_id),
        field("day", &Standup::day), field("nodes", &Standup::nodes, kOmitWhenEmpty),
        field("createdAt", &Standup::created_at), field("updatedAt", &Standup::updated_at));
  }
};

}  // namespace tessel::domain
