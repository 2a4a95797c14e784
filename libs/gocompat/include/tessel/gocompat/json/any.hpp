// GoAny: the codec's dynamically typed JSON value, the value the earlier generation produced when
// it decoded JSON into an untyped target. It carries the free-form parts of the records (task and
// actor attributes, node content) and whole documents that are read without a record type.
// Every number is a 64-bit float, and objects keep their keys unique and in byte order. Copying,
// comparing, reading, writing and releasing a value all work with explicit work lists, so a value
// nested as deep as the scanner admits never exhausts a thread's stack.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/flat_map.hpp"
#include "tessel/gocompat/json/internal/any_text.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::gocompat::json {

struct AnyBuilder;

class GoAny {
 public:
  // The six kinds, in this order.
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  using Array = std::vector<GoAny>;
  // Keys ordered by byte-wise comparison of their UTF-8 text, held in one sorted vector.
  using Object = FlatMap<GoAny>;

  // Null.
  GoAny() noexcept = default;

  [[nodiscard]] static GoAny null() { return GoAny(); }
  [[nodiscard]] static GoAny boolean(bool value) { return GoAny(std::in_place_type<bool>, value); }
  [[nodiscard]] static GoAny number(double value) {
    return GoAny(std::in_place_type<double>, value);
  }
  [[nodiscard]] static GoAny string(std::string_view value) {
    return GoAny(std::in_place_type<internal::AnyText>, value);
  }
  [[nodiscard]] static GoAny array(Array elements = {}) {
    return GoAny(std::in_place_type<Array>, std::move(elements));
  }
  [[nodiscard]] static GoAny object(Object members = {}) {
    return GoAny(std::in_place_type<Object>, std::move(members));
  }

  // A deep copy.
  GoAny(const GoAny& other);
  GoAny& operator=(const GoAny& other);
  GoAny(GoAny&& other) noexcept = default;
  GoAny& operator=(GoAny&& other) noexcept = default;
  // Releases the children with a work list, never one native call per nesting level.
  ~GoAny();

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }

  // Each accessor returns the value of its kind, or none (a null pointer) for another kind.
  [[nodiscard]] std::optional<bool> as_bool() const;
  [[nodiscard]] std::optional<double> as_number() const;
  [[nodiscard]] std::optional<std::string_view> as_string() const {
    if (const internal::AnyText* text = std::get_if<internal::AnyText>(&value_)) {
      return text->view();
    }
    return std::nullopt;
  }
  const Array* as_array() const { return std::get_if<Array>(&value_); }
  Array* as_array() { return std::get_if<Array>(&value_); }
  const Object* as_object() const { return std::get_if<Object>(&value_); }
  Object* as_object() { return std::get_if<Object>(&value_); }

  // Equal when of the same kind with equal contents; numbers compare as floats (so NaN is never
  // equal and -0 equals 0).
  friend bool operator==(const GoAny& a, const GoAny& b);

 private:
  // Builds values read from a scanned tree in place.
  friend struct AnyBuilder;

  using Value = std::variant<std::monostate, bool, double, internal::AnyText, Array, Object>;
  template <typename Alternative, typename Content>
  GoAny(std::in_place_type_t<Alternative> alternative, Content&& content)
      : value_(alternative, std::forward<Content>(content)) {}

  [[nodiscard]] static GoAny deep_copy(const GoAny& source);

  Value value_;
};

// Returns the value that one scanned JSON value gives, as the earlier generation decoded into an
// untyped target: numbers parsed as float64 (one that rounds to an infinity fails with
// "cannot read number {} into float64", the first such number in document order), strings and
// keys unescaped, and of a key repeated in one object the later value, under the first key.
[[nodiscard]] std::expected<GoAny, Error> any_from_raw(Raw value);

// Writes the value's compact text: numbers by the float text, strings escaped, arrays in order,
// objects in key byte order. A NaN or an infinity fails with Error::Unsupported.
template <>
struct ValueWriter<GoAny> {
  [[nodiscard]] static WriteResult write(Compact& compact, const GoAny& value);
};

}  // namespace tessel::gocompat::json
