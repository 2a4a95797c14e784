/*
 * Turns theme text into a known theme: parse_or_refuse reports an unknown word as an error, while
 * resolve shows the default theme for it and leaves the stored text alone.
 */
#include "tessel/settings/theme.hpp"

#include <fmt/format.h>

#include "tessel/gocompat/quote.hpp"
#include "tessel/settings/config.hpp"

namespace tessel::settings {

std::expected<Theme, SettingsError> ThemeWords::parse_or_refuse(std::string_view word) {
  if (auto theme = Theme::parse(word)) return *theme;
  return std::unexpected(
      SettingsError::invalid(fmt::format("unknown theme {}", gocompat::quote(word))));
}

Theme ThemeWords::resolve(const Config& config) {
  return Theme::parse(config.theme).value_or(Theme::kDefault);
}

}  // namespace tessel::settings
