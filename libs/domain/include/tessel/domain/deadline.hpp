// A dated milestone of a project. It has no change time.
#pragma once

#include <string>

#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/time/time.hpp"

namespace tessel::domain {

struct Deadline {
  std::string id;
  std::string project_id;
  std::string name;
  time::GoTime date;  // when it falls due
  std::string description;
  bool done = false;
  time::GoTime created_at;

  bool operator==(const Deadline&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(
        field("id", &Deadline::id), field("projectId", &Deadline::project_id),
        field("name", &Deadline::name), field("date", &Deadline::date),
        field("description", &Deadline::description), field("done", &Deadline::done),
        field("createdAt", &Deadline::created_at));
  }
};

}  // namespace tessel::domain
