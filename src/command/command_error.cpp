/*
 * Turns a command's error into display text by visiting the alternative it holds.
 */
#include "command/command_error.hpp"

#include <type_traits>
#include <variant>

namespace tessel {

std::string CommandError::display() const {
  return std::visit(
      [](const auto& error) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(error)>, Refused>) {
          if (!error.cause) return error.text;
          // The cause is a variant as well, so it needs a visit of its own.
          return error.text + ": " +
                 std::visit([](const auto& cause) { return cause.display(); }, *error.cause);
        } else {
          return error.display();
        }
      },
      value());
}

}  // namespace tessel
