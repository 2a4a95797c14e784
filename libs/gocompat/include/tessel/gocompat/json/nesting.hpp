// How deep a JSON value nests: the greatest number of arrays and objects open at once, the measure
// the scanner holds to kMaxNesting. Writers use it to refuse, before anything is stored, a value
// that the reader would refuse when it reads the file back. Both measures work without recursion,
// so no depth exhausts the stack.
#pragma once

#include <cstddef>
#include <string_view>

#include "tessel/gocompat/json/any.hpp"

namespace tessel::gocompat::json {

// Returns the nesting depth of a JSON text: 0 for a scalar, 1 for a flat array or object (empty
// ones included). Brackets inside strings do not count; the text need not be valid JSON.
[[nodiscard]] std::size_t nesting_depth(std::string_view text);

// Returns the nesting depth that `value` has when written.
[[nodiscard]] std::size_t nesting_depth(const GoAny& value);
// Returns the nesting depth of an object with these members when written.
[[nodiscard]] std::size_t nesting_depth(const GoAny::Object& members);

// How many bytes a value takes once written indented, two spaces a level and a line a value, as
// records are: a bound from above that costs one walk, for refusing content whose width multiplies
// when it is laid out. A text's own bytes count once, with what its strings' escapes add; a value
// `depth` levels down in its record counts its indent.
[[nodiscard]] std::size_t indented_size(std::string_view text, std::size_t depth = 0);
[[nodiscard]] std::size_t indented_size(const GoAny::Object& members, std::size_t depth = 0);

}  // namespace tessel::gocompat::json
