// The choice of WebKit's CPU painting: asked for only where no render node exists and the person
// has not set the variable, and render nodes told apart from the device folder's other entries.
#include "shell/rendering_choice.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessel::shell {
namespace {

TEST(RenderingChoice, AsksForCpuPaintingOnlyWithoutRenderNodeOrPersonsChoice) {
  struct Case {
    bool variable_set;
    bool render_node_present;
    bool asks;
  };
  const Case cases[] = {
      {false, false, true},
      {false, true, false},
      {true, false, false},
      {true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(should_ask_for_cpu_rendering(c.variable_set, c.render_node_present), c.asks)
        << "variable set " << c.variable_set << ", render node " << c.render_node_present;
  }
}

TEST(RenderingChoice, FindsRenderNodesAmongTheDeviceFolderEntries) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tessel-dri-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  struct Case {
    std::string name;
    std::vector<std::string> entries;
    bool found;
  };
  const Case cases[] = {
      {"empty", {}, false},
      {"card_only", {"card0", "by-path"}, false},
      {"render_node", {"card0", "renderD128"}, true},
      {"render_node_alone", {"renderD129"}, true},
  };
  for (const Case& c : cases) {
    const std::filesystem::path folder = root / c.name;
    std::filesystem::create_directories(folder);
    for (const std::string& entry : c.entries) std::ofstream(folder / entry).put('\n');
    EXPECT_EQ(has_render_node(folder), c.found) << c.name;
  }
  EXPECT_FALSE(has_render_node(root / "missing"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tessel::shell
