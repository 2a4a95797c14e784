// Free-form content as a command argument: a JSON object gives its map, null or a left-out key
// gives none, and any other value is refused with the content reader's text inside the command
// channel's argument frame; so is content nested deeper, or laid out larger, than stored content
// may be.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "command/arguments.hpp"
#include "tessel/dto/content_inputs.hpp"
#include "tessel/service/content_bounds.hpp"

namespace tessel {

// Returns the refusal of content nested deeper, or laid out larger, than one call may store, or
// nothing.
[[nodiscard]] inline std::expected<void, std::string> check_content_nesting(
    const dto::content::ContentDto& content) {
  if (!content.map) return {};
  if (auto refusal = service::content_refusal(*content.map)) {
    return std::unexpected(std::move(*refusal));
  }
  return {};
}

template <>
struct ArgumentReader<dto::content::ContentDto> {
  static constexpr bool kAbsentIsValue = true;
  static std::expected<dto::content::ContentDto, std::string> read(const nlohmann::json& value) {
    auto content = dto::content::ContentDto::read(value);
    if (!content) return std::unexpected(content.error().display());
    if (auto nesting = check_content_nesting(*content); !nesting) {
      return std::unexpected(std::move(nesting).error());
    }
    return std::move(*content);
  }
};

}  // namespace tessel
