// A person who takes part in a project. Unlike a task's attributes, an actor's attributes keep
// absent (null) and empty ({}) apart.
#pragma once

#include <optional>
#include <string>

#include "tessel/domain/node.hpp"

namespace tessel::domain {

struct Actor {
  std::string id;
  std::string project_id;
  std::string name;
  std::string last_name;
  std::optional<AttributeMap> attributes;
  GoTime created_at;
  GoTime updated_at;

  bool operator==(const Actor&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    using enum gocompat::json::WriteRule;
    return gocompat::json::record_fields(
        field("id", &Actor::id), field("projectId", &Actor::project_id),
        field("name", &Actor::name), field("lastName", &Actor::last_name),
        field("attributes", &Actor::attributes, kNullWhenAbsent),
        field("createdAt", &Actor::created_at), field("updatedAt", &Actor::updated_at));
  }
};

}  // namespace tessel::domain
