// The compatible codec's one error type. Every codec operation that can fail reports an Error and
// nothing else; its display text reaches the user inside command rejections, so it is exact.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/time/error.hpp"

namespace tessel::gocompat::json {

// Kind names: the `found` of a type error.
inline constexpr std::string_view kKindNull = "null";
inline constexpr std::string_view kKindBool = "bool";
inline constexpr std::string_view kKindNumber = "number";
inline constexpr std::string_view kKindString = "string";
inline constexpr std::string_view kKindArray = "array";
inline constexpr std::string_view kKindObject = "object";

// Target type names: the `expected` of a type error and the `into` of a number error.
inline constexpr std::string_view kTargetInt = "int";
inline constexpr std::string_view kTargetFloat64 = "float64";
inline constexpr std::string_view kTargetString = "string";
inline constexpr std::string_view kTargetBool = "bool";
inline constexpr std::string_view kTargetStruct = "struct";
inline constexpr std::string_view kTargetMap = "map";
inline constexpr std::string_view kTargetSlice = "slice";

// Syntax reasons: the complete set the scanner reports.
namespace reason {
inline constexpr std::string_view kExpectedValue = "expected a value";
inline constexpr std::string_view kInvalidLiteral = "invalid literal";
inline constexpr std::string_view kExpectedDigit = "expected a digit";
inline constexpr std::string_view kExpectedKey = "expected a string key";
inline constexpr std::string_view kExpectedColon = "expected : after a key";
inline constexpr std::string_view kExpectedObjectSeparator = "expected , or } in object";
inline constexpr std::string_view kExpectedArraySeparator = "expected , or ] in array";
inline constexpr std::string_view kTrailingText = "text after the top-level value";
inline constexpr std::string_view kUnterminatedString = "unterminated string";
inline constexpr std::string_view kControlCharacter = "control character in string";
inline constexpr std::string_view kInvalidEscape = "invalid escape";
inline constexpr std::string_view kInvalidUnicodeEscape = "invalid \\u escape";
}  // namespace reason

// The cases of Error.
struct ErrorCases {
  struct Syntax {
    std::size_t offset;
    std::string_view reason;  // one of the static reason texts
    bool operator==(const Syntax&) const = default;
  };
  struct TooDeep {
    bool operator==(const TooDeep&) const = default;
  };
  struct Type {
    std::string_view expected;  // a target type name
    std::string_view found;     // a kind name
    bool operator==(const Type&) const = default;
  };
  struct Number {
    std::string literal;    // the number's source text, byte for byte
    std::string_view into;  // a target type name
    bool operator==(const Number&) const = default;
  };
  // A stored time that cannot be read.
  struct Time {
    time::Error error;
    bool operator==(const Time&) const = default;
  };
  struct Unsupported {
    std::string text;
    bool operator==(const Unsupported&) const = default;
  };
  struct Custom {
    std::string text;
    bool operator==(const Custom&) const = default;
  };
  using Variant = std::variant<Syntax, TooDeep, Type, Number, Time, Unsupported, Custom>;
};

class [[nodiscard]] Error : public base::ErrorOf<ErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  [[nodiscard]] static Error syntax(std::size_t offset, std::string_view reason) {
    return Error(Syntax{offset, reason});
  }
  [[nodiscard]] static Error too_deep() { return Error(TooDeep{}); }
  [[nodiscard]] static Error type(std::string_view expected, std::string_view found) {
    return Error(Type{expected, found});
  }
  [[nodiscard]] static Error number(std::string literal, std::string_view into) {
    return Error(Number{std::move(literal), into});
  }
  [[nodiscard]] static Error time(time::Error error) { return Error(Time{std::move(error)}); }
  [[nodiscard]] static Error unsupported(std::string text) {
    return Error(Unsupported{std::move(text)});
  }
  // The framework's error hook: a Custom error holding the message's display text.
  [[nodiscard]] static Error custom(std::string message) {
    return Error(Custom{std::move(message)});
  }

  // The user-visible text, for example "invalid JSON at byte 0: expected a value".
  [[nodiscard]] std::string display() const;
  // The developer form: the variant name and its fields, for example
  // `Type { expected: "int", found: "string" }`.
  [[nodiscard]] std::string debug() const;
};

}  // namespace tessel::gocompat::json
