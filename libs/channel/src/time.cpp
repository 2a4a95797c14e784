/*
 * Writes times as JSON strings through one shared conversion: time_to_json returns a failure as an
 * Error, while the JSON library's hook throws it inside a WriteFailure.
 */
#include "tessel/channel/time.hpp"

#include <utility>

namespace tessel::channel {

std::expected<nlohmann::json, Error> time_to_json(const time::GoTime& time) {
  auto text = time.to_rfc3339_nano();
  if (!text) return std::unexpected(Error(text.error().display()));
  return nlohmann::json(std::move(*text));
}

// The base is initialised before the member, so the message is copied before `error` is moved
// from.
WriteFailure::WriteFailure(Error error)
    : std::runtime_error(error.display()), error_(std::move(error)) {}

}  // namespace tessel::channel

void nlohmann::adl_serializer<tessel::time::GoTime>::to_json(nlohmann::json& json,
                                                             const tessel::time::GoTime& time) {
  auto value = tessel::channel::time_to_json(time);
  if (!value) throw tessel::channel::WriteFailure(std::move(value).error());
  json = std::move(*value);
}
