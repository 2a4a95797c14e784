/*
 * Checks, reads and writes time values in JSON, where a field may occur several times and the last
 * occurrence that is not null gives the value. check_time_field parses every such occurrence,
 * while read_time_field parses only the deciding one and so reports no error in earlier ones.
 * check_and_read_time_field does both in one pass.
 */
#include "tessel/gocompat/json/internal/time_field.hpp"

namespace tessel::gocompat::json::internal {

std::expected<void, Error> check_time_value(Raw value) {
  if (value.is_null()) return {};
  auto time = time::GoTime::parse_json_literal(value.slice());
  if (!time) return std::unexpected(Error::time(std::move(time).error()));
  return {};
}

std::expected<time::GoTime, Error> read_time_value(Raw value) {
  auto time = time::GoTime::parse_json_literal(value.slice());
  if (!time) return std::unexpected(Error::custom(time.error().display()));
  return *time;
}

std::expected<void, Error> check_time_field(std::span<const Raw> occurrences) {
  for (const Raw& occurrence : occurrences) {
    if (auto checked = check_time_value(occurrence); !checked) return checked;
  }
  return {};
}

std::expected<time::GoTime, Error> read_time_field(std::span<const Raw> occurrences) {
  for (auto it = occurrences.rbegin(); it != occurrences.rend(); ++it) {
    if (!it->is_null()) return read_time_value(*it);
  }
  // No occurrence, or only nulls, leaves the default time.
  return time::GoTime{};
}

std::expected<time::GoTime, Error> check_and_read_time_field(std::span<const Raw> occurrences) {
  time::GoTime value;
  for (const Raw& occurrence : occurrences) {
    if (occurrence.is_null()) continue;
    auto time = time::GoTime::parse_json_literal(occurrence.slice());
    if (!time) return std::unexpected(Error::time(std::move(time).error()));
    value = *time;
  }
  return value;
}

std::expected<void, Error> append_time_json(std::string& out, const time::GoTime& time) {
  out += '"';
  if (auto appended = time.append_rfc3339_nano(out); !appended) {
    // Takes back just the opening quotation mark, so `out` is restored only if the failed append
    // left nothing behind.
    out.pop_back();
    return std::unexpected(Error::custom(appended.error().display()));
  }
  out += '"';
  return {};
}

}  // namespace tessel::gocompat::json::internal
