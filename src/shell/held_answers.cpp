#include "shell/held_answers.hpp"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <utility>

namespace tessel::shell {

std::optional<std::string> HeldAnswers::hold(std::string&& text) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::array<std::uint8_t, 16> bits{};
  if (getrandom(bits.data(), bits.size(), 0) != static_cast<ssize_t>(bits.size())) {
    return std::nullopt;
  }
  std::string path(kPathPrefix);
  for (const std::uint8_t byte : bits) {
    path.push_back(kHexDigits[byte >> 4]);
    path.push_back(kHexDigits[byte & 0xF]);
  }
  answers_.insert_or_assign(path, std::move(text));
  return path;
}

std::optional<std::string> HeldAnswers::take(std::string_view path) {
  const auto held = answers_.find(std::string(path));
  if (held == answers_.end()) return std::nullopt;
  std::string text = std::move(held->second);
  answers_.erase(held);
  return text;
}

}  // namespace tessel::shell
