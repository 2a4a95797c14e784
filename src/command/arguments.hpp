// Reading a command's arguments. Each parameter is read from the argument object under its
// camel-case key and decoded into its type; a parameter that is missing or does not decode rejects
// the call with the command channel's texts:
//   "invalid args `{key}` for command `{name}`: {reason}"
// around "command {name} missing required key {key}", "command {name} expected a value for key
// {key} but the IPC call used a bytes payload", or the JSON reader's "invalid type: {found},
// expected {wanted}" and "invalid value: {found}, expected {wanted}". A one-line text longer than
// kMostOneLineBytes is refused with "invalid length {bytes}, expected a one-line text of at most
// {bound} bytes", a text of many lines longer than kMostManyLinesBytes with "invalid length
// {bytes}, expected a text of at most {bound} bytes".
//
// A type joins by specialising ArgumentReader with
//     static std::expected<T, std::string> read(const nlohmann::json& value);  // reason on failure
//     static constexpr bool kAbsentIsValue;  // a missing key reads as read(null) instead of
//     failing
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "tessel/dto/reader_texts.hpp"

namespace tessel {

// JSON arguments one of whose members travels beside them as bytes: how the page sends a byte
// array (an upload), which as a JSON array of numbers would cost many times its size to write,
// carry and read.
struct ArgumentsWithBytes {
  nlohmann::json json;  // the other members, normally an object
  std::string bytes_key;
  std::vector<std::uint8_t> bytes;
};

// The arguments of a call: one JSON value (normally an object), a raw byte payload, or JSON
// arguments with one member as bytes.
using CommandArguments =
    std::variant<nlohmann::json, std::vector<std::uint8_t>, ArgumentsWithBytes>;

template <typename T>
struct ArgumentReader;

template <>
struct ArgumentReader<std::string> {
  static constexpr bool kAbsentIsValue = false;
  static std::expected<std::string, std::string> read(const nlohmann::json& value);
};

template <>
struct ArgumentReader<bool> {
  static constexpr bool kAbsentIsValue = false;
  static std::expected<bool, std::string> read(const nlohmann::json& value);
};

template <>
struct ArgumentReader<std::int32_t> {
  static constexpr bool kAbsentIsValue = false;
  static std::expected<std::int32_t, std::string> read(const nlohmann::json& value);
};

template <>
struct ArgumentReader<std::vector<std::string>> {
  static constexpr bool kAbsentIsValue = false;
  static std::expected<std::vector<std::string>, std::string> read(const nlohmann::json& value);
};

template <>
struct ArgumentReader<std::vector<std::uint8_t>> {
  static constexpr bool kAbsentIsValue = false;
  static std::expected<std::vector<std::uint8_t>, std::string> read(const nlohmann::json& value);
};

// The reader's texts for a value it did not expect are the same for command arguments as for the
// content inputs the transfer records read.
using dto::describe_unexpected;
using dto::invalid_type;

// The most bytes of a one-line text argument: a name, a title, a word, an id, a path or an
// address. Far beyond what a person writes in one, it keeps a runaway paste from being stored,
// listed and sent back whole at every later call.
inline constexpr std::size_t kMostOneLineBytes = std::size_t{64} << 10;

// The most bytes of a text of many lines: a message, a description, a resolution, a document as
// JSON text. A book's worth of writing takes a megabyte or two; this keeps a runaway paste from
// costing every later save and listing of its record.
inline constexpr std::size_t kMostManyLinesBytes = std::size_t{8} << 20;

// The most bytes an argument may carry as a JSON array of numbers, the old form of a file's
// content: each byte costs its decoded form many times over, so a larger file travels as bytes
// (ArgumentsWithBytes), and the refusal says so.
inline constexpr std::size_t kMostListedBytes = std::size_t{256} << 10;

// Whether the argument under `key` is a text of many lines (a message, a description, a document
// as JSON text), held to kMostManyLinesBytes in place of the one-line bound.
[[nodiscard]] bool is_many_lines_key(std::string_view key);

// Returns the reason a text of `size` bytes is refused as a one-line text, or none.
[[nodiscard]] std::optional<std::string> one_line_refusal(std::size_t size);

// Returns the reason a text of `size` bytes is refused as a text of many lines, or none.
[[nodiscard]] std::optional<std::string> many_lines_refusal(std::size_t size);

// Returns the full rejection text for parameter `key` of command `command` failing with `reason`.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

// Returns the rejection text of a parameter whose key is missing.
std::string missing_key(std::string_view key, std::string_view command);

// Returns the rejection text of a parameter read from a raw byte payload.
std::string bytes_payload(std::string_view key, std::string_view command);

// Finds `key` in `arguments`: the value, or null when the arguments are an object without it (or
// not an object). `bytes` tells a raw payload apart; `attached` is the member sent as bytes.
struct ArgumentLookup {
  const nlohmann::json* value = nullptr;
  bool bytes = false;
  const std::vector<std::uint8_t>* attached = nullptr;
};
ArgumentLookup find_argument(const CommandArguments& arguments, std::string_view key);

// Reads parameter `key` of command `command` as a T, or gives its rejection text. A member sent
// as bytes reads as a list of bytes only.
template <typename T>
std::expected<T, std::string> read_argument(const CommandArguments& arguments,
                                            std::string_view command, std::string_view key) {
  const ArgumentLookup found = find_argument(arguments, key);
  if (found.attached != nullptr) {
    if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) return *found.attached;
  }
  if (found.bytes || found.attached != nullptr) {
    return std::unexpected(bytes_payload(key, command));
  }
  if (found.value == nullptr) {
    if constexpr (ArgumentReader<T>::kAbsentIsValue) {
      return ArgumentReader<T>::read(nlohmann::json());
    } else {
      return std::unexpected(missing_key(key, command));
    }
  }
  auto value = ArgumentReader<T>::read(*found.value);
  if (!value) return std::unexpected(invalid_args(key, command, value.error()));
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<std::string>>) {
    const auto refusal_of = is_many_lines_key(key) ? &many_lines_refusal : &one_line_refusal;
    std::optional<std::string> refusal;
    if constexpr (std::is_same_v<T, std::string>) {
      refusal = refusal_of(value->size());
    } else {
      for (const std::string& text : *value) {
        if ((refusal = refusal_of(text.size()))) break;
      }
    }
    if (refusal) return std::unexpected(invalid_args(key, command, *refusal));
  }
  return value;
}

}  // namespace tessel
