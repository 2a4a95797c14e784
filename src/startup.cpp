#include "startup.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tessel {

config::Rgb theme_colour(std::string_view theme) {
  if (theme == "neon") return {0x0B, 0x08, 0x20};
  if (theme == "paper") return {0xF7, 0xF6, 0xF3};
  return {0x13, 0x13, 0x15};
}

std::expected<Startup, std::string> prepare_startup() {
  const char* home = std::getenv("HOME");
  std::filesystem::path data_dir = std::filesystem::path(home == nullptr ? "" : home) / "Library" /
                                   "Application Support" / "hearthdesk";
  std::error_code error;
  std::filesystem::create_directories(data_dir, error);
  if (error) return std::unexpected("storage: " + data_dir.string() + ": " + error.message());
  return Startup{std::make_unique<state::AppState>(data_dir.string()), theme_colour("")};
}

}  // namespace tessel
