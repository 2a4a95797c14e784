/*
 * Reads a create-node request and a content map from parsed JSON, stopping at the first problem
 * with an Error that describes it. A request may come as an object or as an array; both ways lead
 * through read_field, which works by field index, so the order of the keys ties the two forms
 * together. The object form may leave out the content, the array form may not.
 */
#include "tessel/dto/content_inputs.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>

#include "tessel/channel/any.hpp"
#include "tessel/dto/reader_texts.hpp"

namespace tessel::dto::content {
namespace {

constexpr std::string_view kStructName = "struct CreateNodeRequestDto";
constexpr std::size_t kFieldCount = 6;

// The keys in field order, which is also the order of the array form and of the missing-key check.
constexpr std::array<std::string_view, kFieldCount> kKeys = {"type",        "parentId", "contextId",
                                                             "contextType", "content",  "position"};
// The position of "content" in kKeys; the two have to change together.
constexpr std::size_t kContentField = 4;

std::expected<std::string, Error> read_text(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(Error(invalid_type(value, "a string")));
  return value.get<std::string>();
}

// A JSON integer may be held as signed or unsigned, and both are accepted as long as the value
// fits. Fractional numbers are refused as a wrong type, even 1.0.
std::expected<std::int64_t, Error> read_i64(const nlohmann::json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Checked before the cast: 9223372036854775807 passes, while 9223372036854775808 is refused
    // instead of turning negative.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(
          Error(fmt::format("invalid value: integer `{}`, expected i64", number)));
    }
    return static_cast<std::int64_t>(number);
  }
  return std::unexpected(Error(invalid_type(value, "i64")));
}

// Reads the value of field `index` into `request`.
std::expected<void, Error> read_field(std::size_t index, const nlohmann::json& value,
                                      CreateNodeRequestDto& request) {
  // Same order as the first four entries of kKeys, so one index serves both. Index 4 is the
  // content and what remains, index 5, is the position.
  std::string* const texts[] = {&request.node_type, &request.parent_id, &request.context_id,
                                &request.context_type};
  if (index < std::size(texts)) {
    auto text = read_text(value);
    if (!text) return std::unexpected(std::move(text).error());
    *texts[index] = std::move(*text);
  } else if (index == kContentField) {
    auto content = ContentDto::read(value);
    if (!content) return std::unexpected(std::move(content).error());
    request.content = std::move(*content);
  } else {
    auto position = read_i64(value);
    if (!position) return std::unexpected(std::move(position).error());
    request.position = *position;
  }
  return {};
}

std::expected<CreateNodeRequestDto, Error> read_object(const nlohmann::json& object) {
  CreateNodeRequestDto request;
  std::array<bool, kFieldCount> seen{};
  // The reader holds an object's members in key byte order, so they are read in that order.
  for (auto member = object.begin(); member != object.end(); ++member) {
    // A key that matches no entry falls through the loop and is ignored without an error.
    for (std::size_t index = 0; index < kFieldCount; ++index) {
      if (member.key() != kKeys[index]) continue;
      auto read = read_field(index, member.value(), request);
      if (!read) return std::unexpected(std::move(read).error());
      seen[index] = true;
    }
  }
  for (std::size_t index = 0; index < kFieldCount; ++index) {
    // Content that is left out keeps the value the request was constructed with; the first other
    // absent key, in kKeys order, is the one reported.
    if (!seen[index] && index != kContentField) {
      return std::unexpected(Error(fmt::format("missing field `{}`", kKeys[index])));
    }
  }
  return request;
}

// Elements are read before the length is judged, so a wrong type in an early element is reported
// ahead of a wrong length. Three good elements fail at index 3 with "invalid length 3", and seven
// fail after the sixth has been read.
std::expected<CreateNodeRequestDto, Error> read_array(const nlohmann::json& array) {
  CreateNodeRequestDto request;
  for (std::size_t index = 0; index < kFieldCount; ++index) {
    if (index >= array.size()) {
      return std::unexpected(Error(fmt::format("invalid length {}, expected {} with {} elements",
                                               array.size(), kStructName, kFieldCount)));
    }
    auto read = read_field(index, array[index], request);
    if (!read) return std::unexpected(std::move(read).error());
  }
  if (array.size() > kFieldCount) {
    return std::unexpected(
        Error(fmt::format("invalid length {}, expected fewer elements in array", array.size())));
  }
  return request;
}

}  // namespace

std::expected<ContentDto, Error> ContentDto::read(const nlohmann::json& value) {
  if (value.is_null()) return ContentDto{};
  if (!value.is_object()) return std::unexpected(Error(invalid_type(value, "a map")));
  // Dereferencing as_object() below relies on the object check above.
  gocompat::json::GoAny content = channel::from_channel_json(value);
  return ContentDto{std::move(*content.as_object())};
}

std::expected<CreateNodeRequestDto, Error> CreateNodeRequestDto::read(const nlohmann::json& value) {
  if (value.is_object()) return read_object(value);
  if (value.is_array()) return read_array(value);
  return std::unexpected(Error(invalid_type(value, kStructName)));
}

}  // namespace tessel::dto::content
