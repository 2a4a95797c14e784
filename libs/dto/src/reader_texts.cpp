/*
 * Builds the "invalid type" messages for JSON input that does not have the wanted form.
 * invalid_type joins the description of the value found with the wanted type; describe_unexpected
 * names the kind and, for booleans, numbers and strings, shows the value.
 */
#include "tessel/dto/reader_texts.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "tessel/gocompat/quote.hpp"

namespace tessel::dto {
namespace {

// The float text of the reader's messages: the shortest form that reads back, with ".0" on a
// whole number and an exponent without "+" or leading zeros ("1e20", "1e-7").
std::string float_text(double value) {
  std::string text = fmt::format("{}", value);
  const std::size_t exponent = text.find('e');
  if (exponent != std::string::npos) {
    // fmt writes at least two exponent digits: "1e+20" loses its plus, and "1e-07" steps past the
    // minus and loses the zero, giving "1e-7".
    std::size_t digits = exponent + 1;
    if (digits < text.size() && text[digits] == '+') text.erase(digits, 1);
    if (digits < text.size() && text[digits] == '-') ++digits;
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    return text;
  }
  // The letters n and i catch "nan" and "inf", which must not get ".0"; "100" becomes "100.0".
  if (text.find_first_of(".ni") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_unexpected(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    // Read as unsigned, so 9223372036854775808 does not turn negative in the message.
    case nlohmann::json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return fmt::format("floating point `{}`", float_text(value.get<double>()));
    case nlohmann::json::value_t::string:
      return "string " + gocompat::quote(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::binary:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
  }
  return "null";
}

std::string invalid_type(const nlohmann::json& value, std::string_view wanted) {
  return fmt::format("invalid type: {}, expected {}", describe_unexpected(value), wanted);
}

}  // namespace tessel::dto
