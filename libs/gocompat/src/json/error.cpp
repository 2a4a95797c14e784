/*
 * Renders an error as text in two forms: a readable message, and a debug form that names the case
 * and its fields. Both visit the variant that value() returns and pick a branch at compile time
 * from the type held. The final else takes every case not named before it and reads its text
 * member, so a new case without one does not compile, and one with it is shown as Custom in the
 * debug form.
 */
#include "tessel/gocompat/json/error.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "tessel/base/debug_quote.hpp"

namespace tessel::gocompat::json {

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
          // The time error supplies the whole message; no prefix is added here.
          return e.error.display();
        } else if constexpr (std::is_same_v<Case, Unsupported>) {
          return "unsupported value: " + e.text;
        } else {
          return e.text;
        }
      },
      value());
}

std::string Error::debug() const {
  return std::visit(
      [](const auto& e) -> std::string {
        using Case = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<Case, Syntax>) {
          // Doubled braces are how fmt writes literal ones, so offset 7 begins as "Syntax {
          // offset: 7, reason: ".
          return fmt::format("Syntax {{ offset: {}, reason: {} }}", e.offset,
                             base::debug_quote(e.reason));
        } else if constexpr (std::is_same_v<Case, TooDeep>) {
          return "TooDeep";
        } else if constexpr (std::is_same_v<Case, Type>) {
          return fmt::format("Type {{ expected: {}, found: {} }}", base::debug_quote(e.expected),
                             base::debug_quote(e.found));
        } else if constexpr (std::is_same_v<Case, Number>) {
          return fmt::format("Number {{ literal: {}, into: {} }}", base::debug_quote(e.literal),
                             base::debug_quote(e.into));
        } else if constexpr (std::is_same_v<Case, Time>) {
          // Quotes the time error's message(), whereas display() returns that error's own
          // display().
          return fmt::format("Time({})", base::debug_quote(e.error.message()));
        } else if constexpr (std::is_same_v<Case, Unsupported>) {
          return fmt::format("Unsupported({})", base::debug_quote(e.text));
        } else {
          return fmt::format("Custom({})", base::debug_quote(e.text));
        }
      },
      value());
}

}  // namespace tessel::gocompat::json
