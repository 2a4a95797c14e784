/*
 * Decodes single command arguments and builds the texts that reject them. A lookup first finds the
 * member by key, then the reader of the wanted type checks the JSON type before converting, so a
 * mismatch comes back as a reason and not as an exception. Readers give the bare reason;
 * read_argument wraps it with key and command and afterwards applies the length bounds to texts.
 */
#include "command/arguments.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace tessel {

bool is_many_lines_key(std::string_view key) {
  // Keys match exactly, case included; a text argument under another key is held to the one-line
  // bound.
  static constexpr std::string_view kManyLines[] = {"body", "description", "message", "nodesJson",
                                                    "resolution"};
  return std::ranges::find(kManyLines, key) != std::end(kManyLines);
}

std::optional<std::string> one_line_refusal(std::size_t size) {
  // The bound itself is allowed: 65536 bytes pass, 65537 are refused. The size counts bytes, not
  // characters.
  if (size <= kMostOneLineBytes) return std::nullopt;
  return fmt::format("invalid length {}, expected a one-line text of at most {} bytes", size,
                     kMostOneLineBytes);
}

std::optional<std::string> many_lines_refusal(std::size_t size) {
  if (size <= kMostManyLinesBytes) return std::nullopt;
  return fmt::format("invalid length {}, expected a text of at most {} bytes", size,
                     kMostManyLinesBytes);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string missing_key(std::string_view key, std::string_view command) {
  // The reason names command and key again, so both appear twice in the finished text.
  return invalid_args(key, command,
                      fmt::format("command {} missing required key {}", command, key));
}

std::string bytes_payload(std::string_view key, std::string_view command) {
  return invalid_args(
      key, command,
      fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                  command, key));
}

// The pointers in the result point into `arguments`, which must outlive them.
ArgumentLookup find_argument(const CommandArguments& arguments, std::string_view key) {
  const nlohmann::json* json = std::get_if<nlohmann::json>(&arguments);
  if (const auto* with_bytes = std::get_if<ArgumentsWithBytes>(&arguments)) {
    // The attached bytes are looked at first, so they win over a JSON member with the same key.
    if (key == with_bytes->bytes_key) return {.attached = &with_bytes->bytes};
    json = &with_bytes->json;
  }
  // No JSON at all means a raw byte payload, which is reported apart from a missing key.
  if (json == nullptr) return {.value = nullptr, .bytes = true};
  if (!json->is_object()) return {};
  const auto found = json->find(key);
  if (found == json->end()) return {};
  return {.value = &*found};
}

std::expected<std::string, std::string> ArgumentReader<std::string>::read(
    const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

std::expected<bool, std::string> ArgumentReader<bool>::read(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

namespace {

// Reads a whole number within [low, high] named `wanted` in the reader's messages.
std::expected<std::int64_t, std::string> read_integer(const nlohmann::json& value, std::int64_t low,
                                                      std::int64_t high, std::string_view wanted) {
  // Unsigned values come first because is_number_integer() holds for them too, and reading a large
  // one as int64 would wrap it: 18446744073709551615 would become -1. This branch compares only
  // with `high`, so `low` must not be above zero and `high` must not be negative. For a byte, 300
  // gives "invalid value: integer `300`, expected u8".
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(high)) {
      return std::unexpected(
          fmt::format("invalid value: integer `{}`, expected {}", number, wanted));
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < low || number > high) {
      return std::unexpected(
          fmt::format("invalid value: integer `{}`, expected {}", number, wanted));
    }
    return number;
  }
  // A number with a fraction part or exponent, such as 3.0, is stored as floating point and ends
  // here as a wrong type.
  return std::unexpected(invalid_type(value, wanted));
}

}  // namespace

std::expected<std::int32_t, std::string> ArgumentReader<std::int32_t>::read(
    const nlohmann::json& value) {
  auto number = read_integer(value, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), "i32");
  if (!number) return std::unexpected(std::move(number).error());
  return static_cast<std::int32_t>(*number);
}

std::expected<std::vector<std::string>, std::string> ArgumentReader<std::vector<std::string>>::read(
    const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const nlohmann::json& item : value) {
    auto text = ArgumentReader<std::string>::read(item);
    // One item that is not a string fails the whole list.
    if (!text) return std::unexpected(std::move(text).error());
    items.push_back(std::move(*text));
  }
  return items;
}

std::expected<std::vector<std::uint8_t>, std::string>
ArgumentReader<std::vector<std::uint8_t>>::read(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  // Checked before the reserve and the loop, so an overlong list costs no further memory or
  // decoding.
  if (value.size() > kMostListedBytes) {
    return std::unexpected(fmt::format(
        "invalid length {}, expected at most {} bytes as a list of numbers: send more as bytes",
        value.size(), kMostListedBytes));
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const nlohmann::json& item : value) {
    auto byte = read_integer(item, 0, 255, "u8");
    if (!byte) return std::unexpected(std::move(byte).error());
    bytes.push_back(static_cast<std::uint8_t>(*byte));
  }
  return bytes;
}

}  // namespace tessel
