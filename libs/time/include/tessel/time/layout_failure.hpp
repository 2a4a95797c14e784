// Why a walk of the layout "2006-01-02" or "2006-01-02T15:04:05Z07:00" failed: the three
// outcomes that the parse messages are built from.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace tessel::time {

struct LayoutFailure {
  // `rest` is the input from where the walk stopped; `element` the layout piece that did not
  // match there ("2006", "-", "01", "02", "T", "15", ":", "04", "05" or "Z07:00").
  struct Unmatched {
    std::string rest;
    std::string_view element;
    bool operator==(const Unmatched&) const = default;
  };
  // `field`: "month", "day", "hour", "minute", "second", "time zone offset hour" or
  // "time zone offset minute".
  struct OutOfRange {
    std::string_view field;
    bool operator==(const OutOfRange&) const = default;
  };
  // The input left over after the whole layout matched.
  struct ExtraText {
    std::string rest;
    bool operator==(const ExtraText&) const = default;
  };
  std::variant<Unmatched, OutOfRange, ExtraText> value;
  bool operator==(const LayoutFailure&) const = default;
};

}  // namespace tessel::time
