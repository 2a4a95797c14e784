// Types held as one stored text (closed words, calendar days) opt in here to be read and written
// exactly as a text member, through their text() accessors:
//   template <> inline constexpr bool tessel::gocompat::json::kStoredAsText<Day> = true;
#pragma once

#include <concepts>
#include <string>

namespace tessel::gocompat::json {

template <typename T>
inline constexpr bool kStoredAsText = false;

template <typename T>
concept StoredAsText = kStoredAsText<T> && requires(T value, const T& constant) {
  { value.text() } -> std::same_as<std::string&>;
  { constant.text() } -> std::convertible_to<const std::string&>;
};

}  // namespace tessel::gocompat::json
