// The time component's error: a time that cannot be made, written or read. Its display text is
// the message users see, word for word: "time: " and the reason for the first five cases, the
// earlier generation's parse message for a typed date or time that does not fit its layout.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/time/layout_failure.hpp"

namespace tessel::time {

// The cases of Error.
struct ErrorCases {
  // "instant out of range": an offset or a second count beyond what a time can hold.
  struct InstantOutOfRange {
    bool operator==(const InstantOutOfRange&) const = default;
  };
  // "year outside of range [0,9999]": the stored text form has four year digits.
  struct YearOutOfRange {
    bool operator==(const YearOutOfRange&) const = default;
  };
  // "timezone hour outside of range [0,23]".
  struct ZoneHourOutOfRange {
    bool operator==(const ZoneHourOutOfRange&) const = default;
  };
  // "cannot parse {debug-quoted input} as RFC 3339".
  struct NotRfc3339 {
    std::string input;
    bool operator==(const NotRfc3339&) const = default;
  };
  // "input is not a JSON string": a stored time that is not a quoted string.
  struct NotJsonString {
    bool operator==(const NotJsonString&) const = default;
  };
  // A typed date or time that does not fit `layout`; displayed as go_text (date.hpp).
  struct LayoutMismatch {
    std::string_view layout;
    std::string input;
    LayoutFailure failure;
    bool operator==(const LayoutMismatch&) const = default;
  };
  using Variant = std::variant<InstantOutOfRange, YearOutOfRange, ZoneHourOutOfRange, NotRfc3339,
                               NotJsonString, LayoutMismatch>;
};

class [[nodiscard]] Error : public base::ErrorOf<ErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  // The reason alone, without the "time: " that display() puts before the first five cases.
  [[nodiscard]] std::string message() const;
  // The user-visible text, for example "time: instant out of range".
  [[nodiscard]] std::string display() const;
};

}  // namespace tessel::time
