// Reading the messages the page posts to the shell's script message handlers: each message is a
// JavaScript object whose fields are read one by one.
#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessel::shell {

// Returns the text of the string property `name` of `object`, or none when it is missing or not a
// string.
[[nodiscard]] std::optional<std::string> string_property(JSCValue* object, const char* name);

// Returns the UTF-8 of the string property `name` of `object` whole, U+0000 included (which
// string_property would end at), or none when it is missing or not a string.
[[nodiscard]] std::optional<std::string> text_property(JSCValue* object, const char* name);

// Returns the length of a string value in UTF-16 code units (its UTF-8 takes at least as many
// bytes), or none when it is not a string: measured in its own context, so a text too long for a
// call is refused without being copied out.
[[nodiscard]] std::optional<std::size_t> string_length(JSCValue* value);

// The same for the property `name` of `object`.
[[nodiscard]] std::optional<std::size_t> property_length(JSCValue* object, const char* name);

// Returns the whole number that the property `name` of `object` holds (from 0 to 2^53), or none
// when it is missing or holds anything else.
[[nodiscard]] std::optional<std::uint64_t> count_property(JSCValue* object, const char* name);

}  // namespace tessel::shell
