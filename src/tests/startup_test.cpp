// The window colour that start-up takes from the theme the settings name.
#include "startup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tessel/settings/config.hpp"

namespace tessel {
namespace {

TEST(Startup, TheWindowColourFollowsTheThemeNamedExactly) {
  const std::pair<std::string, config::Rgb> cases[] = {
      {"default", {0x13, 0x13, 0x15}}, {"neon", {0x0B, 0x08, 0x20}}, {"paper", {0xF7, 0xF6, 0xF3}},
      {"Neon", {0x13, 0x13, 0x15}},    {"", {0x13, 0x13, 0x15}},     {"sepia", {0x13, 0x13, 0x15}},
  };
  for (const auto& [name, colour] : cases) {
    settings::Config config;
    config.theme = name;
    EXPECT_EQ(theme_colour(settings::ThemeWords::resolve(config)), colour) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace tessel
