// The owner part of a stored record: only its "projectId". The data migration reads a deadline's
// file this way to learn which project the deadline belongs to; it is never written.
#pragma once

#include <string>

#include "tessel/gocompat/json/record_fields.hpp"

namespace tessel::domain {

struct Owner {
  std::string project_id;

  bool operator==(const Owner&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("projectId", &Owner::project_id));
  }
};

}  // namespace tessel::domain
