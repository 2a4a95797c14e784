// Conversion of the command channel's JSON values into the codec's dynamic value GoAny, for the
// free-form record parts the page sends. It walks an explicit work list, so values as deep as the
// channel admits convert on any thread.
#pragma once

#include <nlohmann/json.hpp>

#include "tessel/gocompat/json/any.hpp"

namespace tessel::channel {

// Returns the GoAny of a channel value: integers become the nearest float (beyond 2^53 they lose
// their low digits), floats are kept, objects are ordered by key bytes whatever order the page
// wrote. Binary values (never parsed from text) become arrays of their byte values.
[[nodiscard]] gocompat::json::GoAny from_channel_json(const nlohmann::json& value);

}  // namespace tessel::channel
