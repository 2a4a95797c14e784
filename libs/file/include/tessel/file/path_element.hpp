// The one check a name passes before it becomes part of a path in the data folder: it must be
// exactly one visible path element. Not empty, not beginning with "." (listings, purges and
// removals by match skip such names, so an entry under one would be lost from view; "." and ".."
// are among them), and without "/" or NUL.
#pragma once

#include <string_view>

namespace tessel::file {

// Returns whether `name` is one safe path element (see the header comment).
[[nodiscard]] bool is_safe_element(std::string_view name);

}  // namespace tessel::file
