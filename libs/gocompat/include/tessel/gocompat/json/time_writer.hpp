// Times join the compatible writer: a GoTime member, element or value is written as its stored
// RFC 3339 text in a JSON string.
#pragma once

#include "tessel/gocompat/json/internal/time_field.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::gocompat::json {

// Writes the time's stored text as a JSON string; a time that cannot be written (a year outside
// 0 to 9999, zone hours of 24 or more) gives Error::Custom with the time error's text.
template <>
struct ValueWriter<time::GoTime> {
  [[nodiscard]] static WriteResult write(Compact& compact, const time::GoTime& time) {
    return internal::append_time_json(compact.output(), time);
  }
};

}  // namespace tessel::gocompat::json
