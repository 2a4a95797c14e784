// Time fields of records. A time field is read from all the occurrences of its key in an object,
// in document order. In the checking pass every occurrence that is not null must be a valid time
// literal; in the building pass the last occurrence that is not null gives the value, so a null
// never clears a time read before it, and a key that is missing or null only gives the zero time.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/time/time.hpp"

namespace tessel::gocompat::json::internal {

// Checking pass over one occurrence: success for null or a valid time literal, else the time
// error (any kind but a string gives "time: input is not a JSON string").
[[nodiscard]] std::expected<void, Error> check_time_value(Raw value);

// Building pass over one occurrence that is not null: its time, a failure turned into
// Error::Custom with the same display text.
[[nodiscard]] std::expected<time::GoTime, Error> read_time_value(Raw value);

// Checking pass over all occurrences of a time field (or an optional time field): the first
// failure in document order.
[[nodiscard]] std::expected<void, Error> check_time_field(std::span<const Raw> occurrences);

// Building pass of a time field: the last non-null occurrence's time, or the zero time.
[[nodiscard]] std::expected<time::GoTime, Error> read_time_field(std::span<const Raw> occurrences);

// Both passes of a time field at once: the checking pass's failure, else the building pass's
// time, each occurrence parsed once.
[[nodiscard]] std::expected<time::GoTime, Error> check_and_read_time_field(
    std::span<const Raw> occurrences);

// Appends the time's stored text as a JSON string; a time that cannot be written gives
// Error::Custom holding the time error's display text and leaves `out` unchanged.
[[nodiscard]] std::expected<void, Error> append_time_json(std::string& out,
                                                          const time::GoTime& time);

}  // namespace tessel::gocompat::json::internal
