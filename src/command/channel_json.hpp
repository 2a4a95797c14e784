// Decoding the JSON that the page sends over the command channel. No input may exhaust the stack,
// so a value nested deeper than the data files' own limit of 10000 open arrays and objects is
// refused while it is read, before any of it is built. No call may cost far more than a person's
// largest: a text longer than kMostCallBytes is refused before any of it is read, and one holding
// more than kMostCallValues values while it is read, before the rest is built (each value costs
// the decoded form several times its text).
#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessel {

inline constexpr std::size_t kMaxChannelNesting = 10000;

// The most bytes of a call's JSON text: above the largest content one call may store and the
// longest text of many lines, with room for the rest of the call.
inline constexpr std::size_t kMostCallBytes = std::size_t{48} << 20;

// The most values (numbers, strings, arrays, objects...) one call's arguments may hold: the
// longest document a person writes holds a few tens of thousands.
inline constexpr std::size_t kMostCallValues = std::size_t{1} << 20;

// The refusal of a call whose JSON text is longer than kMostCallBytes.
[[nodiscard]] std::string call_too_long();

// Returns the JSON value of `text`, or the rejection text
// "invalid command arguments: {reason}" when it is not one JSON value, nests too deeply, is
// longer than kMostCallBytes or holds more than kMostCallValues values. The
// reason is valid UTF-8 whatever the text holds: bytes that are not a whole character are quoted
// as U+FFFD.
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_channel_json(std::string_view text);

}  // namespace tessel
