#include "tessel/service/tasks/dependencies.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tessel::service::tasks {
namespace {

// A blocker graph; `reads` records the order in which tasks are read.
struct Graph {
  std::map<std::string, std::vector<std::string>> blockers;
  std::vector<std::string> reads{};

  BlockersOf reader() {
    return [this](const std::string& id) -> std::optional<std::vector<std::string>> {
      reads.push_back(id);
      auto found = blockers.find(id);
      if (found == blockers.end()) return std::nullopt;
      return found->second;
    };
  }
};

TEST(WouldCloseCircle, FindsACircleThroughTheBlockersOfTheBlocker) {
  // A is blocked by B, B by C.
  Graph graph{{{"A", {"B"}}, {"B", {"C"}}, {"C", {}}}};
  EXPECT_TRUE(would_close_circle("C", "A", graph.reader()));   // A as blocker of C
  EXPECT_FALSE(would_close_circle("A", "C", graph.reader()));  // C as blocker of A
}

TEST(WouldCloseCircle, WalksBreadthFirstReadingEachTaskOnce) {
  // B is blocked by C and D; C by E; D by E and B (a circle that does not reach T).
  Graph graph{{{"B", {"C", "D"}}, {"C", {"E"}}, {"D", {"E", "B"}}, {"E", {}}}};
  EXPECT_FALSE(would_close_circle("T", "B", graph.reader()));
  EXPECT_EQ(graph.reads, (std::vector<std::string>{"B", "C", "D", "E"}));

  graph.reads.clear();
  graph.blockers["E"] = {"T"};
  EXPECT_TRUE(would_close_circle("T", "B", graph.reader()));
  // T is met on the queue after E's level, before anything past it is read.
  EXPECT_EQ(graph.reads, (std::vector<std::string>{"B", "C", "D", "E"}));
}

TEST(WouldCloseCircle, AnUnreadableTaskEndsOnlyItsBranch) {
  // B names a deleted task X before C, and C is blocked by T.
  Graph graph{{{"B", {"X", "C"}}, {"C", {"T"}}}};
  EXPECT_TRUE(would_close_circle("T", "B", graph.reader()));
}

TEST(RemoveBlocker, RemovesEveryEntryKeepingTheOrder) {
  std::vector<std::string> depends_on = {"a", "x", "b", "x"};
  EXPECT_TRUE(remove_blocker(depends_on, "x"));
  EXPECT_EQ(depends_on, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(remove_blocker(depends_on, "x"));
}

}  // namespace
}  // namespace tessel::service::tasks
