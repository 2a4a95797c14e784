// A user-defined task status, stored in the global status folder.
#pragma once

#include <string>

#include "tessel/gocompat/json/record_fields.hpp"

namespace tessel::domain {

struct Status {
  std::string id;
  std::string name;

  bool operator==(const Status&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &Status::id), field("name", &Status::name));
  }
};

}  // namespace tessel::domain
