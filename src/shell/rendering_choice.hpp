// How WebKit paints the page. Without a GPU render node WebKit's GPU painting runs on a software
// GL driver, which draws each frame more slowly than WebKit's own CPU painting; so on such a
// machine the app asks WebKit to paint on the CPU, unless the person has set that choice.
#pragma once

#include <filesystem>

namespace tessel::shell {

// The variable WebKit reads in each of its processes; "1" asks it to paint on the CPU.
inline constexpr char kCpuRenderingVariable[] = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether the app should ask for CPU painting: only when the variable is not set (set to any
// value, empty included, it is the person's choice) and the machine has no GPU render node.
[[nodiscard]] constexpr bool should_ask_for_cpu_rendering(bool variable_set,
                                                          bool render_node_present) {
  return !variable_set && !render_node_present;
}

// Whether `folder` (the device folder, /dev/dri) holds a render node ("renderD" and a number); a
// folder that is missing or cannot be listed holds none.
[[nodiscard]] bool has_render_node(const std::filesystem::path& folder);

// Sets the variable to "1" when should_ask_for_cpu_rendering says so. Call first thing in the
// process, before GTK or WebKit start and while no other thread runs; the web processes inherit it.
void choose_rendering();

}  // namespace tessel::shell
