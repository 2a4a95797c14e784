// A small record kind for the file-layer tests, declared to the codec as the workspace records
// are.
#pragma once

#include <string>

#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/time/time.hpp"

namespace tessel::store::testing {

struct Sample {
  std::string id{};
  std::string name{};
  double position = 0;
  time::GoTime created_at{};

  bool operator==(const Sample&) const = default;

  static constexpr auto json_fields() {
    using gocompat::json::field;
    return gocompat::json::record_fields(field("id", &Sample::id), field("name", &Sample::name),
                                         field("position", &Sample::position),
                                         field("createdAt", &Sample::created_at));
  }
};

}  // namespace tessel::store::testing
