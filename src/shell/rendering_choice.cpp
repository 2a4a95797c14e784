/*
 * Looks for a GPU render node and, when there is none, sets WebKit's CPU painting variable for
 * this process.
 */
#include "shell/rendering_choice.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace tessel::shell {

bool has_render_node(const std::filesystem::path& folder) {
  std::error_code error;
  // An error on opening or advancing ends the loop, so an unreadable folder counts as holding
  // none.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void choose_rendering() {
  const bool variable_set = std::getenv(kCpuRenderingVariable) != nullptr;
  if (should_ask_for_cpu_rendering(variable_set, has_render_node("/dev/dri"))) {
    setenv(kCpuRenderingVariable, "1", 0);
  }
}

}  // namespace tessel::shell
