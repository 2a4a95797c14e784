// Many quick edits of one wiki page through the dispatcher: eight writers each replace the content
// of their own node two hundred times at once, and every node's last edit is in the final file.
#include <gtest/gtest.h>

#include "support/content_commands.hpp"

namespace tessel {
namespace {

class NodeEditsUnderLoad : public testing::ContentCommands {
 protected:
  NodeEditsUnderLoad() { make_project("proj"); }
};

TEST_F(NodeEditsUnderLoad, EightWritersTwoHundredEditsEachKeepEveryLastEdit) {
  expect_concurrent_edits_kept(8, 200);
}

}  // namespace
}  // namespace tessel
