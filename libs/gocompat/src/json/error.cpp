#include "tessel/gocompat/json/error.hpp"

#include <fmt/format.h>

#include <type_traits>

namespace tessel::gocompat::json {
namespace {

// A text in double quotes with the escapes of a developer-facing debug form.
std::string debug_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string Error::display() const {
  return std::visit(
      [](const auto& e) -> std::string {
        using Case = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<Case, Syntax>) {
          return fmt::format("invalid JSON at byte {}: {}", e.offset, e.reason);
        } else if constexpr (std::is_same_v<Case, TooDeep>) {
          return "JSON nested too deeply";
        } else if constexpr (std::is_same_v<Case, Type>) {
          return fmt::format("cannot read {} into {}", e.found, e.expected);
        } else if constexpr (std::is_same_v<Case, Number>) {
          return fmt::format("cannot read number {} into {}", e.literal, e.into);
        } else if constexpr (std::is_same_v<Case, Time>) {
          return e.error.display();
        } else if constexpr (std::is_same_v<Case, Unsupported>) {
          return "unsupported value: " + e.text;
        } else {
          return e.text;
        }
      },
      value_);
}

std::string Error::debug() const {
  return std::visit(
      [](const auto& e) -> std::string {
        using Case = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<Case, Syntax>) {
          return fmt::format("Syntax {{ offset: {}, reason: {} }}", e.offset, debug_text(e.reason));
        } else if constexpr (std::is_same_v<Case, TooDeep>) {
          return "TooDeep";
        } else if constexpr (std::is_same_v<Case, Type>) {
          return fmt::format("Type {{ expected: {}, found: {} }}", debug_text(e.expected),
                             debug_text(e.found));
        } else if constexpr (std::is_same_v<Case, Number>) {
          return fmt::format("Number {{ literal: {}, into: {} }}", debug_text(e.literal),
                             debug_text(e.into));
        } else if constexpr (std::is_same_v<Case, Time>) {
          return fmt::format("Time({})", debug_text(e.error.message()));
        } else if constexpr (std::is_same_v<Case, Unsupported>) {
          return fmt::format("Unsupported({})", debug_text(e.text));
        } else {
          return fmt::format("Custom({})", debug_text(e.text));
        }
      },
      value_);
}

}  // namespace tessel::gocompat::json
