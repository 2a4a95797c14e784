// A named group of tasks in a project, stored in the global task-group folder.
#pragma once

#include <string>

#include "tessel/gocompat/json/record_fields.hpp"

namespace tessel::domain {

struct TaskGroup {
  std::string id;
  std::string project_id;
  std::string name;

  bool operator==(const TaskGroup&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &TaskGroup::id),
                                         field("projectId", &TaskGroup::project_id),
                                         field("name", &TaskGroup::name));
  }
};

}  // namespace tessel::domain
