// The two records the page sends as command arguments: `ContentDto`, free-form content (node
// content, task and actor attributes), and `CreateNodeRequestDto`, the description of a new
// content node. Both are read from the command channel's JSON values; a value that does not read
// gives the reader's text, which the command wraps in its argument frame.
#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tessel/domain/node.hpp"
#include "tessel/dto/error.hpp"

namespace tessel::dto::content {

// Free-form content: none (JSON null, or the argument left out) or a map, which may be empty; the
// two are different inputs all the way to the operation. Keys stay exactly as sent and are held
// in byte order; every number becomes a 64-bit float, at any depth.
struct ContentDto {
  std::optional<domain::AttributeMap> map;

  // Reads an argument: null gives none, an object its map, anything else
  // "invalid type: {found}, expected a map". A left-out argument reads as null.
  [[nodiscard]] static std::expected<ContentDto, Error> read(const nlohmann::json& value);
};

// A new content node: an object with the keys below, or an array of the six values in this order.
// Texts stay exactly as sent; the rules on the values are the node operation's.
struct CreateNodeRequestDto {
  std::string node_type;      // "type": the node-type URN
  std::string parent_id;      // "parentId": the empty text asks for a root node
  std::string context_id;     // "contextId"
  std::string context_type;   // "contextType": a context type word, parsed by the operation
  ContentDto content;         // "content": may be left out of the object form
  std::int64_t position = 0;  // "position": negative asks for the place after the last sibling

  // Reads an argument in either form. The object form takes its members in key byte order, skips
  // unknown keys and then names the first required key missing ("missing field `{}`"); the array
  // form needs exactly six elements ("invalid length {}, expected {}"). Anything else is
  // "invalid type: {found}, expected struct CreateNodeRequestDto". The first failure is reported.
  [[nodiscard]] static std::expected<CreateNodeRequestDto, Error> read(const nlohmann::json& value);
};

}  // namespace tessel::dto::content
