// Reading the messages the page posts to the shell's script message handlers: each message is a
// JavaScript object whose fields are read one by one.
#pragma once

#include <jsc/jsc.h>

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

// Returns the whole number that the property `name` of `object` holds (from 0 to 2^53), or none
// when it is missing or holds anything else.
[[nodiscard]] std::optional<std::uint64_t> count_property(JSCValue* object, const char* name);

}  // namespace tessel::shell
