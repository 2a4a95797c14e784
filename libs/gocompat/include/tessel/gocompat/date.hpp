// Parsing the dates and times that users type, with the earlier generation's error texts word for
// word: a bare calendar day in the layout "2006-01-02" and a full time in the layout
// "2006-01-02T15:04:05Z07:00".
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/gocompat/json/time.hpp"

namespace tessel::gocompat::date {

// Returns the day `text` spells as "2006-01-02", at 00:00:00 with offset 0, or the parse message.
std::expected<json::GoTime, std::string> parse_date(std::string_view text);

// Returns the time `text` spells as "2006-01-02T15:04:05Z07:00" with its own offset, or the
// parse message.
std::expected<json::GoTime, std::string> parse_rfc3339_layout(std::string_view text);

// Returns the message for a failed walk of `layout` over `text`, one of
// "parsing time {} as {}: cannot parse {} as {}", "parsing time {}: {} out of range" and
// "parsing time {}: extra text: {}".
std::string go_text(std::string_view layout, std::string_view text,
                    const json::LayoutFailure& failure);

// Returns `bytes` in double quotes, byte by byte: bytes below 0x20 or from 0x80 as \x and two
// lower-case hex digits, a backslash before " and \, every other byte unchanged.
std::string time_quote(std::string_view bytes);

}  // namespace tessel::gocompat::date
