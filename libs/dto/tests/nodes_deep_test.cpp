// Content trees as deep as the stored files allow convert, write and are released on a small
// stack: conversion and release use work lists, writing continues on fresh stack segments.
#include <gtest/gtest.h>

#include <string>

#include "dto_test_support.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/dto/nodes.hpp"
#include "tessel/test_support/small_stack.hpp"

namespace tessel::dto::content {
namespace {

using test_support::run_on_small_stack;

// A stored tree holds two nesting levels per node level (the node and its children), so the
// codec's nesting limit of 10000 allows about 5000 node levels.
constexpr int kDepth = 5000;

// Returns a chain of `depth` nodes, each the second child of its parent after an absent entry.
domain::NodeList chain(int depth) {
  domain::NodeList root;
  domain::NodeList* level = &root;
  for (int i = 0; i < depth; ++i) {
    domain::Node node;
    node.id = std::to_string(i);
    node.content.emplace().emplace("depth", gocompat::json::GoAny::number(i));
    level->emplace_back();
    level = &level->emplace_back(std::move(node))->children;
  }
  return root;
}

TEST(DeepTrees, ConvertWriteAndReleaseOnASmallStack) {
  run_on_small_stack([] {
    domain::NodeList stored = chain(kDepth);
    // The stored writer's compact text is the page's text here: the tree holds no text the two
    // forms escape differently.
    auto stored_text = gocompat::json::to_vec_compact(stored);
    ASSERT_TRUE(stored_text);

    NodeDtoList converted = nodes(std::move(stored));
    EXPECT_EQ(testing::page_json(converted), *stored_text);
  });
}

TEST(DeepTrees, ATimeFailureAtTheBottomFailsTheWholeAnswer) {
  run_on_small_stack([] {
    domain::NodeList stored = chain(kDepth);
    domain::NodeList* level = &stored;
    while (!level->back()->children.empty()) level = &level->back()->children;
    level->back()->created_at = *time::GoTime::from_unix(-62167219201, 0, 0);  // year -1
    NodeDtoList converted = nodes(std::move(stored));
    EXPECT_EQ(testing::page_json(converted), "error: time: year outside of range [0,9999]");
  });
}

TEST(DeepContent, FreeFormValuesAsDeepAsTheChannelAdmitsWriteOnASmallStack) {
  run_on_small_stack([] {
    // Built from the inside out, each level moving the one below it into place.
    gocompat::json::GoAny value = gocompat::json::GoAny::string("<");
    for (int i = 0; i < 10000; ++i) {
      gocompat::json::GoAny level =
          i % 2 == 0 ? gocompat::json::GoAny::array() : gocompat::json::GoAny::object();
      if (i % 2 == 0) {
        level.as_array()->push_back(std::move(value));
      } else {
        level.as_object()->emplace("k", std::move(value));
      }
      value = std::move(level);
    }
    FreeFormMap content;
    content.emplace("deep", std::move(value));
    const std::string text = testing::page_json(content);
    EXPECT_TRUE(text.starts_with(R"({"deep":{"k":[{"k":[)")) << text.substr(0, 40);
    EXPECT_NE(text.find(R"(["<"])"), std::string::npos);
    EXPECT_EQ(text.size(),
              std::string(R"({"deep":})").size() + 5000 * std::string(R"({"k":[]})").size() + 3);
  });
}

}  // namespace
}  // namespace tessel::dto::content
