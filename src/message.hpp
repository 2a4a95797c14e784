// tessel::message: the text of a component's error where the application needs it as text (a
// start-up failure it prints, a failure it passes on inside another component's error): the
// error's display text, unchanged, with nothing added or removed. A command's operation never
// needs it: its CommandError becomes text where the call is answered.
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
