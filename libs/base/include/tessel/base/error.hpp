// The shape every component's error shares: one of a closed set of cases, asked which case it
// holds and compared by value. A component declares its cases as nested types of a struct whose
// `Variant` names them all, and its error class derives from ErrorOf of that struct, so the cases
// are read as `StoreError::NotFound`; the class adds its own factories, display() and any data
// kept beside the case.
#pragma once

#include <utility>
#include <variant>

namespace tessel::base {

template <typename Cases>
class ErrorOf : public Cases {
 public:
  using Variant = typename Cases::Variant;

  explicit ErrorOf(Variant value) : value_(std::move(value)) {}

  [[nodiscard]] const Variant& value() const { return value_; }
  template <typename Case>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<Case>(value_);
  }
  template <typename Case>
  [[nodiscard]] const Case* get_if() const {
    return std::get_if<Case>(&value_);
  }

  // Two errors are equal when they hold the same case with equal fields.
  [[nodiscard]] friend bool operator==(const ErrorOf& left, const ErrorOf& right) {
    return left.value_ == right.value_;
  }

 private:
  Variant value_;
};

}  // namespace tessel::base
