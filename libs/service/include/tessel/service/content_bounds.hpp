// How deep the content one call stores may nest. A record is written indented, two spaces a level
// and a line a bracket, so deep content costs its record far more than its own size: a few
// kilobytes nested thousands of levels deep would lay out as hundreds of megabytes, rewritten at
// every later save. Content a person writes nests a few dozen levels at most (a list in a list
// takes four), so this bound is far above it and keeps what one call can add to a record within a
// few hundred times its size.
//
// Within that depth, width still multiplies: each number of a wide array deep down takes its own
// line and indent, so a couple of megabytes of content could lay out as hundreds. What one call
// stores is therefore also held to a size once written indented (kMostContentBytes), measured by
// one walk of the value, far above any document a person writes.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/domain/node.hpp"
#include "tessel/gocompat/json/nesting.hpp"

namespace tessel::service {

// The most levels of arrays and objects that stored content may nest (its own map counted).
inline constexpr std::size_t kMaxContentNesting = 128;

// The refusal of content nested deeper than kMaxContentNesting.
[[nodiscard]] inline std::string content_too_deep() {
  return fmt::format("content is nested too deeply: at most {} levels can be stored",
                     kMaxContentNesting);
}

// The most bytes content stored by one call may take once written indented in its record: a
// document of many thousand paragraphs, pictures and tables lays out in a few megabytes.
inline constexpr std::size_t kMostContentBytes = std::size_t{32} << 20;

// The refusal of content that would take more than kMostContentBytes once written.
[[nodiscard]] inline std::string content_too_large() {
  return fmt::format("content is too large: at most {} bytes can be stored once laid out",
                     kMostContentBytes);
}

// Returns the refusal of a content map that nests deeper than kMaxContentNesting or would take
// more than kMostContentBytes written, or none: the one check of every content a call stores.
[[nodiscard]] inline std::optional<std::string> content_refusal(
    const domain::AttributeMap& content) {
  if (gocompat::json::nesting_depth(content) > kMaxContentNesting) return content_too_deep();
  if (gocompat::json::indented_size(content) > kMostContentBytes) return content_too_large();
  return std::nullopt;
}

// The same for content sent as JSON text (a document's nodes).
[[nodiscard]] inline std::optional<std::string> content_text_refusal(std::string_view text) {
  if (gocompat::json::nesting_depth(text) > kMaxContentNesting) return content_too_deep();
  if (gocompat::json::indented_size(text) > kMostContentBytes) return content_too_large();
  return std::nullopt;
}

}  // namespace tessel::service
