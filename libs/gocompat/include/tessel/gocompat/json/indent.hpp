// The indentation of the compatible writer: compact JSON text laid out with two spaces per level,
// the way the earlier generation indented its data files. The writer lays out what it writes as it
// goes (ser.hpp); these serve text that arrives compact, such as raw JSON members.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::gocompat::json {

// Returns `compact` (JSON text without whitespace outside strings) with a line break and two
// spaces per level before every member and element and before every closing bracket of a
// non-empty container, and a space after every colon. "[]" and "{}" stay as they are, strings
// are copied untouched, and no line end follows the last bracket.
[[nodiscard]] std::string indent(std::string_view compact);

// Appends indent(compact) as it stands `depth` levels deep in a larger text: every line break is
// followed by two more spaces per level.
void indent_into(std::string& out, std::string_view compact, std::size_t depth);

// Appends a line break and two spaces per level of `depth`.
void append_line_break(std::string& out, std::size_t depth);

}  // namespace tessel::gocompat::json
