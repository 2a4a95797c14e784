// The description of a new content node as a command argument (`CreateNodeRequestDto`, an object
// or an array of six values); a value that does not read is refused with the reader's text inside
// the command channel's argument frame.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "command/arguments.hpp"
#include "tessel/dto/content_inputs.hpp"

namespace tessel {

template <>
struct ArgumentReader<dto::content::CreateNodeRequestDto> {
  static constexpr bool kAbsentIsValue = false;
  static std::expected<dto::content::CreateNodeRequestDto, std::string> read(
      const nlohmann::json& value) {
    auto request = dto::content::CreateNodeRequestDto::read(value);
    if (!request) return std::unexpected(request.error().display());
    return std::move(*request);
  }
};

}  // namespace tessel
