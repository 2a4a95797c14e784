// Time fields of records: reading from the occurrences of a key, writing as a JSON string.
#include "tessel/gocompat/json/time.hpp"

namespace tessel::gocompat::json {

std::expected<void, Error> check_time_value(Raw value) {
  if (value.is_null()) return {};
  auto time = GoTime::parse_json_literal(value.slice());
  if (!time) return std::unexpected(std::move(time).error());
  return {};
}

std::expected<GoTime, Error> read_time_value(Raw value) {
  auto time = GoTime::parse_json_literal(value.slice());
  if (!time) return std::unexpected(Error::custom(time.error().display()));
  return *time;
}

std::expected<void, Error> check_time_field(std::span<const Raw> occurrences) {
  for (const Raw& occurrence : occurrences) {
    if (auto checked = check_time_value(occurrence); !checked) return checked;
  }
  return {};
}

std::expected<GoTime, Error> read_time_field(std::span<const Raw> occurrences) {
  for (auto it = occurrences.rbegin(); it != occurrences.rend(); ++it) {
    if (!it->is_null()) return read_time_value(*it);
  }
  return GoTime{};
}

std::expected<std::optional<GoTime>, Error> read_optional_time_field(
    std::span<const Raw> occurrences) {
  if (occurrences.empty() || occurrences.back().is_null()) return std::nullopt;
  auto time = read_time_value(occurrences.back());
  if (!time) return std::unexpected(std::move(time).error());
  return *time;
}

std::expected<void, Error> append_time_json(std::string& out, const GoTime& time) {
  auto text = time.to_rfc3339_nano();
  if (!text) return std::unexpected(Error::custom(text.error().display()));
  out += '"';
  out += *text;
  out += '"';
  return {};
}

}  // namespace tessel::gocompat::json
