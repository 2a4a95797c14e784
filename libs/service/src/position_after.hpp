// Sibling positions of content nodes and wiki pages are whole numbers that the page may set to
// any 64-bit value; a position placed one after another stops at the greatest value instead of
// overflowing.
#pragma once

#include <cstdint>
#include <limits>

namespace tessel::service {

// Returns `position` + 1, or `position` itself when it is already the greatest value.
[[nodiscard]] inline std::int64_t position_after(std::int64_t position) {
  return position == std::numeric_limits<std::int64_t>::max() ? position : position + 1;
}

}  // namespace tessel::service
