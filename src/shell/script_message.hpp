// Reading the messages the page posts to the shell's script message handlers: each message is a
// JavaScript object whose fields are read one by one.
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>

namespace tessel::shell {

// Returns the text of the string property `name` of `object`, or none when it is missing or not a
// string.
[[nodiscard]] std::optional<std::string> string_property(JSCValue* object, const char* name);

}  // namespace tessel::shell
