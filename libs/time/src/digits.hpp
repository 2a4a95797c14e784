// Reading fixed runs of digits and fractions, shared by the fast path and the layout walks.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessel::time::digits {

inline bool is_digit(std::string_view text, std::size_t index) {
  return index < text.size() && text[index] >= '0' && text[index] <= '9';
}

inline int digit(std::string_view text, std::size_t index) { return text[index] - '0'; }

// The value of the digits text[index, index + count) when all are present and digits.
[[gnu::always_inline]] inline std::optional<int> fixed_digits(std::string_view text,
                                                              std::size_t index,
                                                              std::size_t count) {
  int value = 0;
  for (std::size_t i = index; i < index + count; ++i) {
    if (!is_digit(text, i)) return std::nullopt;
    value = value * 10 + digit(text, i);
  }
  return value;
}

// The value of fixed_digits when it also lies within [low, high].
[[gnu::always_inline]] inline std::optional<int> fixed_digits_in(std::string_view text,
                                                                 std::size_t index,
                                                                 std::size_t count, int low,
                                                                 int high) {
  auto value = fixed_digits(text, index, count);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// The length of a fraction at the start of `text`: a separator accepted by `is_separator`, a
// digit, and every digit after it; 0 when there is none.
template <typename IsSeparator>
std::size_t fraction_length(std::string_view text, IsSeparator is_separator) {
  if (text.size() < 2 || !is_separator(text[0]) || !is_digit(text, 1)) return 0;
  std::size_t length = 2;
  while (is_digit(text, length)) ++length;
  return length;
}

}  // namespace tessel::time::digits
