// A record nested as deep as the reader admits is written and read back; one level deeper is never
// written. Slow: indentation makes such a file about 190 MiB.
#include <gtest/gtest.h>

#include "support/temp_folder.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store::fs {
namespace {

using gocompat::json::GoAny;

// Returns a task with one content node whose content nests `depth` deep, its own object counted.
domain::Task task_with_content(std::size_t depth) {
  GoAny deep = GoAny::array();
  for (std::size_t level = 2; level < depth; ++level) {
    GoAny::Array around;
    around.push_back(std::move(deep));
    deep = GoAny::array(std::move(around));
  }
  domain::Node node;
  node.id = "n";
  node.content = domain::AttributeMap{};
  node.content->insert_or_assign("deep", std::move(deep));
  domain::Task task;
  task.id = "t";
  task.nodes.emplace_back(std::move(node));
  return task;
}

TEST(RecordDepthSlowTest, ContentAsDeepAsARecordAdmitsIsWrittenAndOneLevelMoreIsNot) {
  const testing::TempFolder root;
  const std::string target = root / "t.json";
  const domain::Task deepest = task_with_content(kMaxNodeContentNesting);
  ASSERT_TRUE(write_json(file::posix_file_system(), target, deepest).has_value());
  EXPECT_EQ(read_json<domain::Task>(file::posix_file_system(), target).value(), deepest);
  const std::string stored = testing::read_file_or_missing(target);

  const auto deeper =
      write_json(file::posix_file_system(), target, task_with_content(kMaxNodeContentNesting + 1));
  ASSERT_FALSE(deeper.has_value());
  EXPECT_EQ(deeper.error().display(), target + ": JSON nested too deeply");
  EXPECT_EQ(testing::read_file_or_missing(target), stored);
}

}  // namespace
}  // namespace tessel::store::fs
