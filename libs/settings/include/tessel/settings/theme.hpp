// The window themes. The settings keep any text under "theme"; only the three words here name a
// theme, and anything else shows the default one.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include "tessel/domain/closed.hpp"
#include "tessel/settings/error.hpp"

namespace tessel::settings {

struct Config;

struct ThemeWords {
  enum Value : std::uint8_t { kDefault, kNeon, kPaper };
  static constexpr std::array<std::string_view, 3> kWords = {"default", "neon", "paper"};

  // Returns the theme named exactly by `word`, or SettingsError::Invalid "unknown theme {}" with
  // the word quoted.
  [[nodiscard]] static std::expected<domain::ClosedWordSet<ThemeWords>, SettingsError>
  parse_or_refuse(std::string_view word);
  // Returns the theme that `config`'s "theme" names, or the default theme for any other text.
  static domain::ClosedWordSet<ThemeWords> resolve(const Config& config);
};

using Theme = domain::ClosedWordSet<ThemeWords>;

}  // namespace tessel::settings
