// The walkers of the two reference layouts "2006-01-02" and "2006-01-02T15:04:05Z07:00": the
// earlier generation's acceptance rules for typed dates and times, step by step, so that a
// failure says where and why (LayoutFailure).
#pragma once

#include <expected>
#include <string_view>

#include "tessel/time/layout_failure.hpp"
#include "tessel/time/time.hpp"

namespace tessel::time {

inline constexpr std::string_view kDateLayout = "2006-01-02";
inline constexpr std::string_view kRfc3339Layout = "2006-01-02T15:04:05Z07:00";

// Returns the time the input spells in the layout "2006-01-02T15:04:05Z07:00", keeping its
// offset; accepts a one-digit hour, a "," fraction and zone offsets up to 24 hours and 60 minutes.
[[nodiscard]] std::expected<GoTime, LayoutFailure> walk_rfc3339(std::string_view input);

// Returns the day the input spells in the layout "2006-01-02", at 00:00:00 with offset 0.
[[nodiscard]] std::expected<GoTime, LayoutFailure> walk_date(std::string_view input);

}  // namespace tessel::time
