// Decoding the JSON that the page sends over the command channel. No input may exhaust the stack,
// so a value nested deeper than the data files' own limit of 10000 open arrays and objects is
// refused while it is read, before any of it is built.
#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessel {

inline constexpr std::size_t kMaxChannelNesting = 10000;

// Returns the JSON value of `text`, or the rejection text
// "invalid command arguments: {reason}" when it is not one JSON value or nests too deeply. The
// reason is valid UTF-8 whatever the text holds: bytes that are not a whole character are quoted
// as U+FFFD.
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_channel_json(std::string_view text);

}  // namespace tessel
