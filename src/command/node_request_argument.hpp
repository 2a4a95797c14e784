// The description of a new content node as a command argument (`CreateNodeRequestDto`, an object
// or an array of six values); a value that does not read, or content nested deeper than stored
// content may be, is refused with its text inside the command channel's argument frame.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "command/arguments.hpp"
#include "command/content_argument.hpp"
#include "tessel/dto/content_inputs.hpp"

namespace tessel {

template <>
struct ArgumentReader<dto::content::CreateNodeRequestDto> {
  static constexpr bool kAbsentIsValue = false;
  static std::expected<dto::content::CreateNodeRequestDto, std::string> read(
      const nlohmann::json& value) {
    auto request = dto::content::CreateNodeRequestDto::read(value);
    if (!request) return std::unexpected(request.error().display());
    if (auto nesting = check_content_nesting(request->content); !nesting) {
      return std::unexpected(std::move(nesting).error());
    }
    return std::move(*request);
  }
};

}  // namespace tessel
