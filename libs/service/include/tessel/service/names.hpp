// The rule every named record shares: a name is trimmed of white space at both ends, and a name
// with nothing left is refused with the record kind's own message.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/service/error.hpp"

namespace tessel::service {

// The refusal of a status, group or actor without a name.
inline constexpr std::string_view kEmptyName = "name cannot be empty";

// Returns `name` trimmed, or Invalid `refusal` when nothing is left.
[[nodiscard]] std::expected<std::string, ServiceError> required_name(std::string_view name,
                                                                     std::string_view refusal);

}  // namespace tessel::service
