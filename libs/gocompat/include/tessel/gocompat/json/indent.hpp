// The indent pass of the compatible writer: lays out compact JSON text with two spaces per level,
// the way the earlier generation indented its data files.
#pragma once

#include <string>
#include <string_view>

namespace tessel::gocompat::json {

// Returns `compact` (JSON text without whitespace outside strings) with a line break and two
// spaces per level before every member and element and before every closing bracket of a
// non-empty container, and a space after every colon. "[]" and "{}" stay as they are, strings
// are copied untouched, and no line end follows the last bracket.
[[nodiscard]] std::string indent(std::string_view compact);

}  // namespace tessel::gocompat::json
