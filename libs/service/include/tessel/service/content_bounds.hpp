// How deep the content one call stores may nest. A record is written indented, two spaces a level
// and a line a bracket, so deep content costs its record far more than its own size: a few
// kilobytes nested thousands of levels deep would lay out as hundreds of megabytes, rewritten at
// every later save. Content a person writes nests a few dozen levels at most (a list in a list
// takes four), so this bound is far above it and keeps what one call can add to a record within a
// few hundred times its size.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>

namespace tessel::service {

// The most levels of arrays and objects that stored content may nest (its own map counted).
inline constexpr std::size_t kMaxContentNesting = 128;

// The refusal of content nested deeper than kMaxContentNesting.
[[nodiscard]] inline std::string content_too_deep() {
  return fmt::format("content is nested too deeply: at most {} levels can be stored",
                     kMaxContentNesting);
}

}  // namespace tessel::service
