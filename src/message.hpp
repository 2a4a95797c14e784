// tessel::message: the one text with which a failing command is rejected, made from the error of
// the work: the error's display text, unchanged, with nothing added or removed.
#pragma once

#include <concepts>
#include <string>

namespace tessel {

template <typename Error>
requires requires(const Error& error) {
  { error.display() } -> std::convertible_to<std::string>;
}
[[nodiscard]] std::string message(Error error) { return error.display(); }

}  // namespace tessel
