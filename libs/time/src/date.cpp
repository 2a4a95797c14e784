/*
 * Turns the outcome of a layout walk into the component's Error, and writes the message for such a
 * failure. The parse functions keep the layout, the typed text and the LayoutFailure together in
 * the error; go_text needs all three when the message is asked for.
 */
#include "tessel/time/date.hpp"

#include <type_traits>
#include <variant>

#include "tessel/time/layout.hpp"

namespace tessel::time {

std::expected<GoTime, Error> parse_date(std::string_view text) {
  auto time = walk_date(text);
  if (!time) {
    // The error copies the text, so it may outlive the caller's view; the layout can stay a view
    // because it refers to a constant.
    return std::unexpected(
        Error(Error::LayoutMismatch{kDateLayout, std::string(text), std::move(time).error()}));
  }
  return *time;
}

std::expected<GoTime, Error> parse_rfc3339_layout(std::string_view text) {
  auto time = walk_rfc3339(text);
  if (!time) {
    return std::unexpected(
        Error(Error::LayoutMismatch{kRfc3339Layout, std::string(text), std::move(time).error()}));
  }
  return *time;
}

std::string go_text(std::string_view layout, std::string_view text, const LayoutFailure& failure) {
  return std::visit(
      [&](const auto& reason) -> std::string {
        using Reason = std::decay_t<decltype(reason)>;
        // For "2024-1-01" the month fails to match, which gives: parsing time "2024-1-01" as
        // "2006-01-02": cannot parse "1-01" as "01".
        std::string message = "parsing time " + time_quote(text);
        if constexpr (std::is_same_v<Reason, LayoutFailure::Unmatched>) {
          message += " as " + time_quote(layout) + ": cannot parse " + time_quote(reason.rest) +
                     " as " + time_quote(reason.element);
        } else if constexpr (std::is_same_v<Reason, LayoutFailure::OutOfRange>) {
          message += ": ";
          message += reason.field;
          message += " out of range";
        } else {
          message += ": extra text: " + time_quote(reason.rest);
        }
        return message;
      },
      failure.value);
}

std::string time_quote(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (const char c : bytes) {
    // Plain char may be signed; without the cast, bytes from 0x80 could turn negative and give
    // wrong table indexes. The two bytes of a UTF-8 é come out as \xc3\xa9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace tessel::time
