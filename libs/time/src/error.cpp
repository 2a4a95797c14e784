/*
 * Builds the texts of Error by visiting its variant: message() gives the reason, and display()
 * decides whether a prefix goes before it.
 */
#include "tessel/time/error.hpp"

#include <type_traits>

#include "tessel/base/debug_quote.hpp"
#include "tessel/time/date.hpp"

namespace tessel::time {

std::string Error::message() const {
  return std::visit(
      [](const auto& reason) -> std::string {
        using Case = std::decay_t<decltype(reason)>;
        if constexpr (std::is_same_v<Case, InstantOutOfRange>) {
          return "instant out of range";
        } else if constexpr (std::is_same_v<Case, YearOutOfRange>) {
          return "year outside of range [0,9999]";
        } else if constexpr (std::is_same_v<Case, ZoneHourOutOfRange>) {
          return "timezone hour outside of range [0,23]";
        } else if constexpr (std::is_same_v<Case, NotRfc3339>) {
          return "cannot parse " + base::debug_quote(reason.input) + " as RFC 3339";
        } else if constexpr (std::is_same_v<Case, NotJsonString>) {
          return "input is not a JSON string";
        } else {
          // This last branch takes LayoutMismatch; a new case without its own branch would land
          // here and need the same three members to compile.
          return go_text(reason.layout, reason.input, reason.failure);
        }
      },
      value());
}

std::string Error::display() const {
  // The text from go_text already opens with "parsing time", so it gets no prefix.
  if (is<LayoutMismatch>()) return message();
  return "time: " + message();
}

}  // namespace tessel::time
