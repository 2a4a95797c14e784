// Conversions between the codec's dynamic value GoAny and the JSON values of the command channel,
// which carry free-form record parts to and from the page. Both directions use explicit work
// lists, so values as deep as the channel admits convert on any thread. The serializer below lets
// the channel's JSON library convert GoAny members of transfer records by itself.
#pragma once

#include <nlohmann/json.hpp>

#include "tessel/gocompat/json/any.hpp"

namespace tessel::channel {

// Returns the GoAny of a channel value: integers become the nearest float (beyond 2^53 they lose
// their low digits), floats are kept, objects are ordered by key bytes whatever order the page
// wrote. Binary values (never parsed from text) become arrays of their byte values.
[[nodiscard]] gocompat::json::GoAny from_channel_json(const nlohmann::json& value);

// Returns the channel value of a GoAny; a NaN or an infinity becomes null, as the channel writes
// such numbers.
[[nodiscard]] nlohmann::json to_channel_json(const gocompat::json::GoAny& value);

}  // namespace tessel::channel

template <>
struct nlohmann::adl_serializer<tessel::gocompat::json::GoAny> {
  static void to_json(nlohmann::json& json, const tessel::gocompat::json::GoAny& value) {
    json = tessel::channel::to_channel_json(value);
  }
  static void from_json(const nlohmann::json& json, tessel::gocompat::json::GoAny& value) {
    value = tessel::channel::from_channel_json(json);
  }
};
