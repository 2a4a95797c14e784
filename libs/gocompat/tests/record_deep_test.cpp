// Deep content trees on a small stack: reading and writing move onto fresh stack segments, so a
// thread with a 256 KiB stack reads and writes a node tree 5,000 levels deep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "record_test_types.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/internal/stack_guard.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::gocompat::json {
namespace {

using namespace internal;

using test_records::Node;

using test_support::kSmallStack;

// The compact text of a chain of `depth` nodes, each the only child of the one before, in the
// form the writer gives it.
std::string node_chain(int depth) {
  std::string text;
  for (int level = 0; level < depth; ++level) {
    text += R"({"id":")" + std::to_string(level) +
            R"(","type":"t","content":null,"position":0,"createdAt":"0001-01-01T00:00:00Z")";
    if (level + 1 < depth) text += R"(,"children":[)";
  }
  for (int level = depth - 1; level >= 0; --level) {
    if (level + 1 < depth) text += "]";
    text += "}";
  }
  return text;
}

// Releases a node tree with a work list, one level at a time.
void release_tree(Node& root) {
  std::vector<std::optional<Node>> pending = std::move(root.children);
  while (!pending.empty()) {
    std::optional<Node> last = std::move(pending.back());
    pending.pop_back();
    if (!last) continue;
    for (std::optional<Node>& child : last->children) pending.push_back(std::move(child));
  }
}

TEST(DeepTree, FiveThousandLevelsReadAndWriteOnA256KiBStack) {
  constexpr int kDepth = 5000;
  const std::string text = node_chain(kDepth);
  std::uint64_t segments_before = fresh_segment_count();

  test_support::run_on_small_stack([&] {
    auto read = from_slice<Node>(text);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    Node& root = *read;

    int depth = 1;
    bool ids_in_order = root.id == "0";
    for (const Node* node = &root; !node->children.empty(); ++depth) {
      ASSERT_EQ(node->children.size(), 1u);
      node = &*node->children.front();
      ids_in_order = ids_in_order && node->id == std::to_string(depth);
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_TRUE(ids_in_order);

    auto written = to_vec_compact(root);
    ASSERT_TRUE(written.has_value()) << written.error().display();
    EXPECT_TRUE(*written == text);

    release_tree(root);
  });
  EXPECT_GT(fresh_segment_count(), segments_before);
}

TEST(DeepTree, DeepDynamicValueInsideARecordOnA256KiBStack) {
  // The task object and its attributes object, then arrays up to the scanner's limit.
  constexpr int kArrays = 9998;
  const std::string text = R"({"attributes":{"a":)" + std::string(kArrays, '[') + "1e400" +
                           std::string(kArrays, ']') + "}}";
  const std::string fine =
      R"({"attributes":{"a":)" + std::string(kArrays, '[') + std::string(kArrays, ']') + "}}";
  test_support::run_on_small_stack([&] {
    EXPECT_EQ(from_slice<test_records::Task>(text).error().display(),
              "cannot read number 1e400 into float64");
    auto task = from_slice<test_records::Task>(fine);
    ASSERT_TRUE(task.has_value()) << task.error().display();
    int depth = 0;
    for (const GoAny* value = &task->attributes.at("a"); value->as_array(); ++depth) {
      if (value->as_array()->empty()) {
        ++depth;
        break;
      }
      value = &value->as_array()->front();
    }
    EXPECT_EQ(depth, kArrays);
  });
}

TEST(DeepTree, TooDeepForTheScannerFailsBeforeReading) {
  // 5,001 levels nest 10,001 arrays and objects, one more than the scanner admits.
  EXPECT_EQ(from_slice<Node>(node_chain(5001)).error().display(), "JSON nested too deeply");
}

}  // namespace
}  // namespace tessel::gocompat::json
