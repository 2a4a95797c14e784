// Parsing the dates and times that users type, with the earlier generation's error texts word for
// word: a bare calendar day in the layout "2006-01-02" and a full time in the layout
// "2006-01-02T15:04:05Z07:00". A failure is Error::LayoutMismatch, whose display text is go_text.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/time/error.hpp"
#include "tessel/time/layout_failure.hpp"
#include "tessel/time/time.hpp"

namespace tessel::time {

// Returns the day `text` spells as "2006-01-02", at 00:00:00 with offset 0.
[[nodiscard]] std::expected<GoTime, Error> parse_date(std::string_view text);

// Returns the time `text` spells as "2006-01-02T15:04:05Z07:00" with its own offset.
[[nodiscard]] std::expected<GoTime, Error> parse_rfc3339_layout(std::string_view text);

// Returns the message for a failed walk of `layout` over `text`, one of
// "parsing time {} as {}: cannot parse {} as {}", "parsing time {}: {} out of range" and
// "parsing time {}: extra text: {}".
[[nodiscard]] std::string go_text(std::string_view layout, std::string_view text,
                                  const LayoutFailure& failure);

// Returns `bytes` in double quotes, byte by byte: bytes below 0x20 or from 0x80 as \x and two
// lower-case hex digits, a backslash before " and \, every other byte unchanged.
[[nodiscard]] std::string time_quote(std::string_view bytes);

}  // namespace tessel::time
