// RawJson: a record member holding a piece of JSON text the program does not interpret (the
// rich-text description of a topic). Read, it keeps the source text of its value byte for byte;
// written, the text is validated and compacted into the record and indented with the rest. Only
// the compatible writer may write it: anywhere else its text would leave the codec unchecked.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::gocompat::json {

class RawJson {
 public:
  // An absent text.
  RawJson() = default;
  // A present text, taken as it is: it is validated only when written.
  explicit RawJson(std::string text) : text_(std::move(text)) {}

  // Returns a RawJson holding exactly the source bytes the scanned value covers (null included).
  static RawJson from_raw(Raw value) { return RawJson(std::string(value.slice())); }

  // Returns whether a text is present.
  [[nodiscard]] bool has_value() const { return text_.has_value(); }
  // Returns the text, or none when absent.
  const std::optional<std::string>& text() const { return text_; }
  // Returns the text as bytes for the writer, or none when absent.
  [[nodiscard]] std::optional<std::string_view> bytes() const {
    if (!text_) return std::nullopt;
    return std::string_view(*text_);
  }

  // Returns the compacted text (compact_raw): "null" when absent, Error::Unsupported
  // "RawMessage is not JSON (...)" when the text is not exactly one JSON value.
  [[nodiscard]] std::expected<std::string, Error> compact() const;

  bool operator==(const RawJson&) const = default;

 private:
  std::optional<std::string> text_;
};

// Writes the compacted text (absent: null). Outside to_vec_indent on this thread it fails with
// Error::Custom "RawJson is written only by gocompat" and writes nothing.
template <>
struct ValueWriter<RawJson> {
  [[nodiscard]] static WriteResult write(Compact& compact, const RawJson& value);
};

}  // namespace tessel::gocompat::json
