// How the command channel's JSON reader words a value that does not read: what it found ("null",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"text\"", "sequence", "map")
// and what it wanted ("a string", "i64", "a map", ...).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessel::dto {

// Returns how the reader names `value` when it did not expect it.
std::string describe_unexpected(const nlohmann::json& value);

// Returns "invalid type: {found}, expected {wanted}" for `value`.
std::string invalid_type(const nlohmann::json& value, std::string_view wanted);

}  // namespace tessel::dto
