// Free-form content as a command argument: a JSON object gives its map, null or a left-out key
// gives none, and any other value is refused with the content reader's text inside the command
// channel's argument frame.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "command/arguments.hpp"
#include "tessel/dto/content_inputs.hpp"

namespace tessel {

template <>
struct ArgumentReader<dto::content::ContentDto> {
  static constexpr bool kAbsentIsValue = true;
  static std::expected<dto::content::ContentDto, std::string> read(const nlohmann::json& value) {
    auto content = dto::content::ContentDto::read(value);
    if (!content) return std::unexpected(content.error().display());
    return std::move(*content);
  }
};

}  // namespace tessel
